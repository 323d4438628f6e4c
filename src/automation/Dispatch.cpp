/*
 * Raises the errors that servers share for a wrong argument count and an unknown member, with the
 * details written into the text.
 */
#include "automation/Dispatch.h"

#include <string>

namespace qv::automation {

void requireArgCount(const std::vector<Variant>& args, size_t count) {
    // The count must match exactly: with a count of 1, both an empty list and two arguments raise
    // the error.
    if (args.size() != count) {
        throw AutomationError(status::kBadParamCount,
                              "Invalid number of parameters: " + std::to_string(count) +
                                  " expected, " + std::to_string(args.size()) + " given.");
    }
}

void throwMemberNotFound(DispId dispid, InvokeKind kind) {
    const char* what = kind == InvokeKind::Method        ? "method"
                       : kind == InvokeKind::PropertyGet ? "property get"
                                                         : "property put";
    throw AutomationError(status::kMemberNotFound,
                          "Member not found: " + std::to_string(dispid) + " (" + what + ").");
}

}  // namespace qv::automation
