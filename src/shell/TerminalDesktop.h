#pragma once
// A desktop without windows, for the command-line program: every box is printed to standard
// error and answered with its default button; file prompts are cancelled; each step of a
// progress window is printed as it starts and ends.

#include <iosfwd>

#include "shell/Desktop.h"

namespace qv::shell {

class TerminalDesktop : public Desktop {
  public:
    TerminalDesktop();
    explicit TerminalDesktop(std::ostream& out) : out_(&out) {}

    int messageBox(const MessageBoxRequest& box) override;
    bool isMainWindowMinimised() override { return false; }
    void restoreMainWindow() override {}
    std::optional<std::string> openFile(const FilePromptRequest& prompt) override;
    std::optional<std::string> saveFile(const FilePromptRequest& prompt) override;
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
    bool startHelp(const std::string& document) override;
    std::unique_ptr<ProgressIndicator> createProgressIndicator() override;

  private:
    std::ostream* out_;
};

}  // namespace qv::shell
