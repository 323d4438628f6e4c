#include "AskingDesktop.h"

#include <istream>
#include <ostream>
#include <string>

namespace qv::tools {

AskingDesktop::AskingDesktop(std::istream& in, std::ostream& out)
    : app::TerminalDesktop(out), in_(&in), out_(&out) {}

int AskingDesktop::messageBox(const app::MessageBoxRequest& box) {
    const bool withCancel = box.buttons == app::BoxButtons::YesNoCancel;
    if (!withCancel && box.buttons != app::BoxButtons::YesNo) {
        return app::TerminalDesktop::messageBox(box);
    }
    const char* choices = withCancel ? " [y/n/c] " : " [y/n] ";
    while (true) {
        *out_ << box.text << choices << std::flush;
        std::string answer;
        if (!std::getline(*in_, answer)) {
            // Nobody left to answer: stop rather than decide for the user.
            *out_ << "\n";
            return withCancel ? app::kIdCancel : app::kIdNo;
        }
        std::size_t first = answer.find_first_not_of(" \t\r");
        char c = first == std::string::npos ? 0 : answer[first];
        if (c == 'y' || c == 'Y') {
            return app::kIdYes;
        }
        if (c == 'n' || c == 'N') {
            return app::kIdNo;
        }
        if (withCancel && (c == 'c' || c == 'C')) {
            return app::kIdCancel;
        }
    }
}

}  // namespace qv::tools
