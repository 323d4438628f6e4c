#pragma once
// What becomes of a failure that escapes a command of the window or a handler of a tool's
// event, none of whose callers catches it: as the class library does with such an exception,
// its description is shown as an error message and the program goes on. The window, the
// settings and the connections stay as the handler left them.

#include <string>
#include <utility>

namespace qv::shell {

// `description` as an error message ("Quorvane - Error"); a generic text when it is empty.
void ShowCommandFailure(const std::string& description);

// Runs `handler`. A `Failure` (the automation failure, which this layer does not know) that
// escapes it is shown by ShowCommandFailure with its what(); false then, true when the handler
// returned.
template <class Failure, class Handler>
bool RunHandler(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const Failure& failure) {
        ShowCommandFailure(failure.what());
        return false;
    }
}

}  // namespace qv::shell
