/*
 * Turns a string number and printf arguments into text through FormatAppStringV, which both
 * variadic functions share; ShowMessage then hands the result to a dialog.
 */
#include "shell/ShowMessage.h"

#include <algorithm>
#include <cstdio>

#include "platform/Assert.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::shell {

std::string FormatAppStringV(int id, va_list args) {
    std::string format = LoadAppString(id);
    if (format.empty()) {
        return {};
    }
    char buffer[kMessageTextMax + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, format.c_str(), args);
    if (n < 0) {
        return {};
    }
    // vsnprintf returns the length the whole text would have had, not what fitted: a text of 1500
    // characters returns 1500 while the buffer holds 1023, so the count is clamped before reading.
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kMessageTextMax));
}

std::string FormatAppString(int id, ...) {
    va_list args;
    va_start(args, id);
    std::string text = FormatAppStringV(id, args);
    va_end(args);
    return text;
}

void ShowMessage(int id, int kind, ...) {
    if (!QV_REQUIRE(HasAppString(id))) {
        return;
    }
    va_list args;
    va_start(args, kind);
    std::string text = FormatAppStringV(id, args);
    va_end(args);
    StdDialog dialog;
    dialog.DisplayMessage(text, kind);
}

}  // namespace qv::shell
