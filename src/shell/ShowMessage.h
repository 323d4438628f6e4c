#pragma once
// Messages of the program's string table, filled printf-style.

#include <cstdarg>
#include <string>

namespace qv::shell {

// Longest formatted message text; anything longer is cut (it is only shown, never stored).
inline constexpr std::size_t kMessageTextMax = 1023;

// Formats string `id` with the arguments and shows it as a message of `kind` with the first
// button as default. A number without a text is reported as a programming error and nothing is
// shown.
void ShowMessage(int id, int kind, ...);

// The formatted text of string `id` (cut at kMessageTextMax characters); empty when the table
// has no such string.
std::string FormatAppString(int id, ...);
std::string FormatAppStringV(int id, va_list args);

}  // namespace qv::shell
