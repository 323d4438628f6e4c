/*
 * Displays one failure through a temporary StdDialog, so the box never lacks text.
 */
#include "shell/CommandFailure.h"

#include "shell/StdDialog.h"

namespace qv::shell {

void ShowCommandFailure(const std::string& description) {
    StdDialog dialog;
    dialog.DisplayMessage(description.empty() ? "The command failed." : description, kMsgError);
}

}  // namespace qv::shell
