/*
 * Keeps the pointer to the desktop in use, falling back to a static terminal desktop, and supplies
 * the defaults for services a desktop need not override. It also maps button positions to answer
 * numbers.
 */
#include "shell/Desktop.h"

#include <initializer_list>

#include "shell/ProgressIndicator.h"
#include "shell/TerminalDesktop.h"

namespace qv::shell {
namespace {

// Not owned: whoever installs a desktop must keep it alive until another, or nullptr, is
// installed.
Desktop* installed = nullptr;

}  // namespace

bool Desktop::showTextFile(const std::string&) {
    return false;
}

std::unique_ptr<ProgressIndicator> Desktop::createProgressIndicator() {
    return std::make_unique<NoProgressIndicator>();
}

Desktop& currentDesktop() {
    static TerminalDesktop terminal;
    return installed ? *installed : terminal;
}

Desktop* setCurrentDesktop(Desktop* desktop) {
    Desktop* previous = installed;
    installed = desktop;
    return previous;
}

// For YesNo, button 2 gives kIdNo (7), while button 3 is out of range and gives kIdYes (6).
int answerOfButton(BoxButtons buttons, int n) {
    auto pick = [n](std::initializer_list<int> answers) {
        int i = (n < 1 || n > static_cast<int>(answers.size())) ? 1 : n;
        return *(answers.begin() + (i - 1));
    };
    switch (buttons) {
        case BoxButtons::Ok:
            return kIdOk;
        case BoxButtons::OkCancel:
            return pick({kIdOk, kIdCancel});
        case BoxButtons::AbortRetryIgnore:
            return pick({kIdAbort, kIdRetry, kIdIgnore});
        case BoxButtons::YesNoCancel:
            return pick({kIdYes, kIdNo, kIdCancel});
        case BoxButtons::YesNo:
            return pick({kIdYes, kIdNo});
        case BoxButtons::RetryCancel:
            return pick({kIdRetry, kIdCancel});
    }
    return kIdOk;
}

}  // namespace qv::shell
