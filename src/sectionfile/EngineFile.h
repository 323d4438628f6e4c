#pragma once
// The file underneath one engine handle. All file I/O of the library engine goes through this
// interface, so that tests can put a file in its place that fails on purpose (short reads and
// writes, failed seeks, refused locks) and check what each operation leaves behind.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/FileLock.h"

namespace qv::sectionfile {

enum class FileAccess {
    Create,     // read and write; created, or emptied when it exists
    ReadWrite,  // an existing file
    ReadOnly,   // an existing file
};

class EngineFile {
  public:
    virtual ~EngineFile() = default;

    // Sets the position for the next read or write; false for a position the file cannot have.
    virtual bool seek(std::int64_t offset) = 0;
    // Moves to the end of the file and reports that position.
    virtual bool seekEnd(std::int64_t& end) = 0;
    // Transfer at the position, which advances by what was transferred. The result is the
    // number of bytes (less than asked at the end of the file or on a short write), or -1.
    virtual std::int64_t read(void* buffer, std::int64_t size) = 0;
    virtual std::int64_t write(const void* buffer, std::int64_t size) = 0;
    // Locks [start, start + length): once when `wait` is null, else as long as it allows.
    virtual platform::LockResult lock(std::int64_t start, std::int64_t length,
                                      const platform::LockWait* wait) = 0;
    virtual bool unlock(std::int64_t start, std::int64_t length) = 0;
    // Closes the file; false when the close reports a failure.
    virtual bool close() = 0;
};

// Opens a file for the engine: `sharing` is the sharing mode towards other openers. Null when
// the file cannot be opened in that access or mode.
using EngineFileOpener = std::function<std::unique_ptr<EngineFile>(
    const std::string& path, FileAccess access, platform::ShareMode sharing)>;

// The production opener, over POSIX descriptors.
std::unique_ptr<EngineFile> openPosixEngineFile(const std::string& path, FileAccess access,
                                                platform::ShareMode sharing);

}  // namespace qv::sectionfile
