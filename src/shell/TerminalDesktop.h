#pragma once
// A desktop without windows, for the command-line program: every box is printed to standard
// error and answered with its default button; file prompts are cancelled; each step of a
// progress window is printed as it starts and ends.

#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "shell/Desktop.h"

namespace qv::shell {

class TerminalDesktop : public Desktop {
  public:
    TerminalDesktop();
    // `prefix` goes before every line printed: each line of a message and of a prompt, and
    // each step of a progress window (a command-line tool's "name: ").
    explicit TerminalDesktop(std::ostream& out, std::string prefix = {})
        : out_(&out), prefix_(std::move(prefix)) {}

    // `text` and a line end, `prefix` before each of its lines.
    static void printLines(std::ostream& out, const std::string& prefix, std::string_view text);

    int messageBox(const MessageBoxRequest& box) override;
    bool isMainWindowMinimised() override { return false; }
    void restoreMainWindow() override {}
    std::optional<std::string> openFile(const FilePromptRequest& prompt) override;
    std::optional<std::string> saveFile(const FilePromptRequest& prompt) override;
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
    bool startHelp(const std::string& document) override;
    std::unique_ptr<ProgressIndicator> createProgressIndicator() override;

  protected:
    const std::string& prefix() const { return prefix_; }

  private:
    std::ostream* out_;
    std::string prefix_;
};

}  // namespace qv::shell
