#pragma once
// Loading and saving the text files of a design. Outside files are read only when they are
// regular files of a sane size; a save never leaves a half-written file behind.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "designdata/Result.h"

namespace qv::designdata {

// Larger files are refused rather than read into memory.
inline constexpr std::uintmax_t kMaxTextFileSize = 256u * 1024 * 1024;

// The whole file. Fails when it does not exist, is not a regular file, is larger than
// kMaxTextFileSize or cannot be read; the message names `path`.
Result<std::string> loadTextFile(const std::string& path);

// Writes `text` to a new file beside `path` and renames it over `path`. A path whose owner may
// not write it, or whose folder its owner may not write, is refused and left as it is.
Result<void> saveTextFile(const std::string& path, std::string_view text);

// Files that are good only together (a program's outputs): each is written to a temporary
// file beside its path first, and only when all of them are written are they renamed over
// their paths. Temporary files of a batch that is not committed are removed.
class StagedFiles {
  public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Writes the temporary file of `path`; refuses a protected path as saveTextFile does. On
    // failure nothing of this file is left.
    Result<void> stage(const std::string& path, std::string_view text);

    // Renames every staged file over its path, in the order staged. When one fails, the paths
    // renamed before it are put back as they were (the file that stood there, or none: a
    // batch's files are not good without the rest) and the other temporary files removed; the
    // message names the file that failed.
    Result<void> commit();

    // The paths staged so far, in order.
    std::vector<std::string> paths() const;

  private:
    struct Staged {
        std::string path;
        std::string temporary;
        std::string backup;  // a second name of the file the rename replaces; empty for none
    };
    std::vector<Staged> staged_;
};

}  // namespace qv::designdata
