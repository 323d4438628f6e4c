/*
 * Answers desktop requests at once by writing to one stream, without reading any input. The stream
 * is not owned: the desktop keeps a pointer, and the progress indicators it makes keep a reference
 * to the same stream with their own copy of the prefix. The stream must therefore outlive both,
 * while an indicator may outlive the desktop.
 */
#include "shell/TerminalDesktop.h"

#include <array>
#include <iostream>
#include <string>
#include <utility>

#include "shell/ProgressIndicator.h"

namespace qv::shell {

namespace {

class TerminalProgress : public ProgressIndicator {
  public:
    TerminalProgress(std::ostream& out, std::string prefix)
        : out_(out), prefix_(std::move(prefix)) {}
    // Just stores the text; it is printed when the row's picture is set, so labels have to be
    // filled in before the steps run.
    void setRowText(int row, const std::string& text) override {
        if (row >= 0 && row < kProgressRows) {
            texts_[row] = text;
        }
    }
    void setRowPicture(int row, int bitmap) override {
        if (row < 0 || row >= kProgressRows) {
            return;
        }
        // Any bitmap but the done one counts as a start, so a row "Loading" prints "Loading..."
        // and later "Loading: done".
        out_ << prefix_ << texts_[row] << (bitmap == kBitmapStepDone ? ": done\n" : "...\n");
        // Makes a started step visible before its long work begins, even on a buffered stream.
        out_.flush();
    }

  private:
    std::ostream& out_;
    std::string prefix_;
    std::array<std::string, kProgressRows> texts_;
};

}  // namespace

TerminalDesktop::TerminalDesktop() : out_(&std::cerr) {}

void TerminalDesktop::printLines(std::ostream& out, const std::string& prefix,
                                 std::string_view text) {
    std::size_t start = 0;
    // The body runs once even for an empty text, which prints the prefix and a line end. A final
    // line break adds no extra line: for "a\n" start becomes 2, the size, and the loop ends.
    do {
        std::size_t end = text.find('\n', start);
        out << prefix << text.substr(start, end == std::string_view::npos ? end : end - start)
            << '\n';
        start = end == std::string_view::npos ? text.size() : end + 1;
    } while (start < text.size());
}

int TerminalDesktop::messageBox(const MessageBoxRequest& box) {
    printLines(*out_, prefix_, box.caption + ": " + box.text);
    return answerOfButton(box.buttons, box.defaultButton);
}

std::optional<std::string> TerminalDesktop::openFile(const FilePromptRequest& prompt) {
    *out_ << prefix_ << "(no file prompt without a window: " << prompt.title << ")\n";
    return std::nullopt;
}

std::optional<std::string> TerminalDesktop::saveFile(const FilePromptRequest& prompt) {
    *out_ << prefix_ << "(no file prompt without a window: " << prompt.title << ")\n";
    return std::nullopt;
}

bool TerminalDesktop::startHelp(const std::string& document) {
    *out_ << "Help: " << document << '\n';
    return true;
}

std::unique_ptr<ProgressIndicator> TerminalDesktop::createProgressIndicator() {
    return std::make_unique<TerminalProgress>(*out_, prefix_);
}

}  // namespace qv::shell
