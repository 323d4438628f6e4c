/*
 * Passes begin and end to the desktop in pairs for each object. The showing_ flag drops repeats,
 * so the destructor does nothing after an explicit End.
 */
#include "shell/WaitCursor.h"

#include "shell/Desktop.h"

namespace qv::shell {

WaitCursor::WaitCursor(bool startNow) {
    if (startNow) {
        Begin();
    }
}

WaitCursor::~WaitCursor() {
    End();
}

void WaitCursor::Begin() {
    if (!showing_) {
        currentDesktop().beginWaitCursor();
        showing_ = true;
    }
}

void WaitCursor::End() {
    if (showing_) {
        currentDesktop().endWaitCursor();
        showing_ = false;
    }
}

}  // namespace qv::shell
