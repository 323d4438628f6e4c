#pragma once
// What qvflow puts in place of the window system: a desktop that prints every message with its
// caption on standard error and answers each question from the command line, a progress
// window that prints each step as it starts and ends (the terminal desktop's), and a file
// viewer that prints "shown: PATH" on standard output and starts nothing.

#include <iosfwd>
#include <optional>
#include <string>

#include "FlowCommandLine.h"
#include "shell/FileViewer.h"
#include "shell/TerminalDesktop.h"

namespace qv::qvflow {

class FlowDesktop : public shell::TerminalDesktop {
  public:
    // `answer` answers yes/no(/cancel) questions; `openFileAnswer`, when set, is the file an
    // open-file prompt is answered with (otherwise prompts are cancelled).
    FlowDesktop(std::ostream& err, Answer answer, std::optional<std::string> openFileAnswer);

    int messageBox(const shell::MessageBoxRequest& box) override;
    std::optional<std::string> openFile(const shell::FilePromptRequest& prompt) override;

  private:
    std::ostream* err_;
    Answer answer_;
    std::optional<std::string> openFileAnswer_;
};

class PrintingFileViewer : public shell::FileViewer {
  public:
    explicit PrintingFileViewer(std::ostream& out) : out_(&out) {}
    void show(const std::string& path) override;

  private:
    std::ostream* out_;
};

}  // namespace qv::qvflow
