#pragma once
// A scripted desktop for tests. It installs itself as the current desktop for its lifetime,
// records every box and file prompt, and answers them from scripts:
//
//   qv::test::FakeDesktop desktop;
//   desktop.answers.push_back(qv::shell::kIdNo);       // the next box answers No
//   desktop.promptResults.push_back("/tmp/a.pcb");   // the next file prompt picks this file
//   desktop.promptResults.push_back(std::nullopt);   // and the one after is cancelled
//
// Progress windows record into `progress`: each window made, with its rows' texts and every
// mark set, in order.
//
// A box asked when the answer script is empty gets the answer of its default button; a prompt
// asked when the prompt script is empty is cancelled.

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/Desktop.h"
#include "shell/ProgressIndicator.h"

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

    // One progress window: its rows' texts and the marks set, as (row, bitmap) in order.
    struct ProgressRecord {
        std::array<std::string, shell::kProgressRows> texts;
        std::vector<std::pair<int, int>> marks;
        bool open = true;
        // The bitmap each row shows now (0: none).
        int mark(int row) const {
            int last = 0;
            for (auto [r, bitmap] : marks) {
                if (r == row) {
                    last = bitmap;
                }
            }
            return last;
        }
    };
    std::vector<ProgressRecord> progress;

    std::unique_ptr<shell::ProgressIndicator> createProgressIndicator() override {
        progress.emplace_back();
        return std::make_unique<RecordingProgress>(*this, progress.size() - 1);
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
    class RecordingProgress : public shell::ProgressIndicator {
      public:
        RecordingProgress(FakeDesktop& desktop, size_t index) : desktop_(desktop), index_(index) {}
        ~RecordingProgress() override { desktop_.progress[index_].open = false; }
        void setRowText(int row, const std::string& text) override {
            desktop_.progress[index_].texts.at(row) = text;
        }
        void setRowPicture(int row, int bitmap) override {
            desktop_.progress[index_].marks.emplace_back(row, bitmap);
        }

      private:
        FakeDesktop& desktop_;
        size_t index_;
    };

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
