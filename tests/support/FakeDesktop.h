#pragma once
// A scripted desktop for tests. It installs itself as the current desktop for its lifetime,
// records every box and file prompt, and answers them from scripts:
//
//   qv::test::FakeDesktop desktop;
//   desktop.answers.push_back(qv::shell::kIdNo);       // the next box answers No
//   desktop.promptResults.push_back("/tmp/a.pcb");   // the next file prompt picks this file
//   desktop.promptResults.push_back(std::nullopt);   // and the one after is cancelled
//
// A box asked when the answer script is empty gets the answer of its default button; a prompt
// asked when the prompt script is empty is cancelled.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/Desktop.h"

namespace qv::test {

class FakeDesktop : public shell::Desktop {
  public:
    struct Prompt {
        bool save = false;
        shell::FilePromptRequest request;
    };

    FakeDesktop() : previous_(shell::setCurrentDesktop(this)) {}
    ~FakeDesktop() override { shell::setCurrentDesktop(previous_); }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    // What was shown, in order.
    std::vector<shell::MessageBoxRequest> boxes;
    std::vector<Prompt> prompts;
    std::vector<std::string> helpDocuments;

    // Scripts consumed from the front.
    std::deque<int> answers;
    std::deque<std::optional<std::string>> promptResults;

    // The main window's state; a box restores it.
    bool minimised = false;
    int restoreCount = 0;

    // Wait cursor: current nesting depth and how many begins were made in all.
    int waitDepth = 0;
    int waitBegins = 0;

    int messageBox(const shell::MessageBoxRequest& box) override {
        boxes.push_back(box);
        if (answers.empty()) {
            return shell::answerOfButton(box.buttons, box.defaultButton);
        }
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool isMainWindowMinimised() override { return minimised; }
    void restoreMainWindow() override {
        minimised = false;
        ++restoreCount;
    }
    std::optional<std::string> openFile(const shell::FilePromptRequest& request) override {
        return prompt(false, request);
    }
    std::optional<std::string> saveFile(const shell::FilePromptRequest& request) override {
        return prompt(true, request);
    }
    void beginWaitCursor() override {
        ++waitDepth;
        ++waitBegins;
    }
    void endWaitCursor() override { --waitDepth; }
    bool startHelp(const std::string& document) override {
        helpDocuments.push_back(document);
        return true;
    }

    // The texts of the boxes shown, in order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes) {
            out.push_back(b.text);
        }
        return out;
    }

  private:
    std::optional<std::string> prompt(bool save, const shell::FilePromptRequest& request) {
        prompts.push_back({save, request});
        if (promptResults.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> result = promptResults.front();
        promptResults.pop_front();
        return result;
    }

    shell::Desktop* previous_;
};

}  // namespace qv::test
