#pragma once
// Problem entries of the import log: a message line, usually the offending line of the file,
// then an empty line.

#include <string_view>

namespace qv::libtext {

// Longest line written to the log (characters).
inline constexpr std::size_t kLogLineMax = 139;

// Writes a line feed and text (cut to 139 characters) to the log and counts a problem.
// Nothing is written or counted while the log is not open.
void logText(std::string_view text);
// Writes a line feed: the end of an entry.
void endEntry();

}  // namespace qv::libtext
