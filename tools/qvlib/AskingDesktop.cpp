/*
 * Puts a yes/no question to a person over two streams and turns the typed letter into the id of
 * the matching button. Boxes with other button sets go to the base class. An unrecognised answer
 * brings the same question again, until a line fits or the input ends.
 */
#include "AskingDesktop.h"

#include <istream>
#include <ostream>
#include <string>

namespace qv::tools {

// Both streams are kept as pointers, so they must outlive this object.
AskingDesktop::AskingDesktop(std::istream& in, std::ostream& out)
    : shell::TerminalDesktop(out, "qvlib import: "), in_(&in), out_(&out) {}

int AskingDesktop::messageBox(const shell::MessageBoxRequest& box) {
    const bool withCancel = box.buttons == shell::BoxButtons::YesNoCancel;
    if (!withCancel && box.buttons != shell::BoxButtons::YesNo) {
        return shell::TerminalDesktop::messageBox(box);
    }
    const char* choices = withCancel ? " [y/n/c] " : " [y/n] ";
    while (true) {
        *out_ << prefix() << box.text << choices << std::flush;
        std::string answer;
        if (!std::getline(*in_, answer)) {
            // Nobody left to answer: stop rather than decide for the user.
            *out_ << "\n";
            return withCancel ? shell::kIdCancel : shell::kIdNo;
        }
        std::size_t first = answer.find_first_not_of(" \t\r");
        // Only the first non-blank character counts: "  Yes" is yes, while a blank line gives 0
        // and asks again.
        char c = first == std::string::npos ? 0 : answer[first];
        if (c == 'y' || c == 'Y') {
            return shell::kIdYes;
        }
        if (c == 'n' || c == 'N') {
            return shell::kIdNo;
        }
        if (withCancel && (c == 'c' || c == 'C')) {
            return shell::kIdCancel;
        }
    }
}

}  // namespace qv::tools
