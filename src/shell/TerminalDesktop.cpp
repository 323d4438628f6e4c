#include "shell/TerminalDesktop.h"

#include <array>
#include <iostream>

#include "shell/ProgressIndicator.h"

namespace qv::shell {

namespace {

class TerminalProgress : public ProgressIndicator {
  public:
    explicit TerminalProgress(std::ostream& out) : out_(out) {}
    void setRowText(int row, const std::string& text) override {
        if (row >= 0 && row < kProgressRows) {
            texts_[row] = text;
        }
    }
    void setRowPicture(int row, int bitmap) override {
        if (row < 0 || row >= kProgressRows) {
            return;
        }
        out_ << texts_[row] << (bitmap == kBitmapStepDone ? ": done\n" : "...\n");
        out_.flush();
    }

  private:
    std::ostream& out_;
    std::array<std::string, kProgressRows> texts_;
};

}  // namespace

TerminalDesktop::TerminalDesktop() : out_(&std::cerr) {}

int TerminalDesktop::messageBox(const MessageBoxRequest& box) {
    *out_ << box.caption << ": " << box.text << '\n';
    return answerOfButton(box.buttons, box.defaultButton);
}

std::optional<std::string> TerminalDesktop::openFile(const FilePromptRequest& prompt) {
    *out_ << "(no file prompt without a window: " << prompt.title << ")\n";
    return std::nullopt;
}

std::optional<std::string> TerminalDesktop::saveFile(const FilePromptRequest& prompt) {
    *out_ << "(no file prompt without a window: " << prompt.title << ")\n";
    return std::nullopt;
}

bool TerminalDesktop::startHelp(const std::string& document) {
    *out_ << "Help: " << document << '\n';
    return true;
}

std::unique_ptr<ProgressIndicator> TerminalDesktop::createProgressIndicator() {
    return std::make_unique<TerminalProgress>(*out_);
}

}  // namespace qv::shell
