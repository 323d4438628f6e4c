#include "shell/TerminalDesktop.h"

#include <iostream>

namespace qv::shell {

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

}  // namespace qv::shell
