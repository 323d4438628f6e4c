/*
 * Fixes AutomationError as the exception type the shell's generic RunHandler is instantiated for.
 */
#include "gui/CommandGuard.h"

#include "automation/AutomationError.h"
#include "shell/CommandFailure.h"

namespace qv::gui {

bool RunHandler(const std::function<void()>& handler) {
    return shell::RunHandler<automation::AutomationError>(handler);
}

}  // namespace qv::gui
