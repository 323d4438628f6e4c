#pragma once
// The one way a settings, registry or workspace file is replaced: the new text goes into a
// fresh file in the same folder, is flushed to the disk and renamed over the old one, so a
// reader sees the old file or the new one, never part of one, and a crash or a full disk leaves
// one of them whole.

#include <string>
#include <string_view>

namespace qv::platform {

// What a write did: written, or why not (naming the file). Nothing was changed when it failed.
struct FileWriteResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

// Writes `text` as the whole file `path`, creating it. A symbolic link stays a link (the file
// it names is replaced); an existing file keeps its permissions (and, where allowed, its owner
// and group); a new one is made with 0666 less the umask. When no file can be made beside it
// (a folder that may not be written) or it cannot be renamed over the old one (a file mounted
// in place), the write fails: a file is never rewritten in place.
FileWriteResult writeFileAtomically(const std::string& path, std::string_view text);

// Whether writeFileAtomically waits for the disk (the file, then its folder, synced) before it
// returns; on unless turned off. A program that writes only scratch files it throws away (a
// fuzz runner, thousands of writes a second) may turn it off: each write is still whole.
void setWritesSyncedToDisk(bool synced);

}  // namespace qv::platform
