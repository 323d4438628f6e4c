#pragma once
// Loading and saving the text files of a design. Outside files are read only when they are
// regular files of a sane size; a save never leaves a half-written file behind.

#include <cstdint>
#include <string>
#include <string_view>

#include "designdata/Result.h"

namespace qv::designdata {

// Larger files are refused rather than read into memory.
inline constexpr std::uintmax_t kMaxTextFileSize = 256u * 1024 * 1024;

// The whole file. Fails when it does not exist, is not a regular file, is larger than
// kMaxTextFileSize or cannot be read; the message names `path`.
Result<std::string> loadTextFile(const std::string& path);

// Writes `text` to a new file beside `path` and renames it over `path`.
Result<void> saveTextFile(const std::string& path, std::string_view text);

}  // namespace qv::designdata
