#pragma once
// The library file engine: keyed section files (a header, a sorted index of fixed-size
// entries, a data area of record bodies) shared with the layout application, which works on
// the same files at the same time. Layout in LibFileFormat.h.
//
// A flat set of operations on handles 0..99 of one process-wide table. Every operation returns
// a LibFileResult; none throws. Calls must not overlap (one table, one work buffer).
//
// Between processes: a shared handle holds the header lock [0, 24) from the header read to
// the header write of every index operation; insert and replace leave the body's range locked
// until LibFileUnlockRecord; growing the index first waits for all record locks. An exclusive
// handle locks nothing: nobody else can have the file open.

#include <cstdint>
#include <string>

#include "platform/FileLock.h"
#include "sectionfile/EngineFile.h"
#include "sectionfile/LibFileFormat.h"

namespace qv::sectionfile {

enum LibFileResult : int {
    LF_OK = 0,
    LF_CREATE_FAILED = 1,
    LF_OPEN_FAILED = 2,
    LF_CLOSE_FAILED = 3,
    LF_FILL_FAILED = 4,
    LF_READ_FAILED = 5,
    LF_WRITE_FAILED = 6,
    LF_NOT_FOUND = 7,
    LF_DUPLICATE = 8,
    LF_BAD_KEY = 9,
    LF_INDEX_FULL = 10,
    LF_NO_HANDLE = 11,
    LF_SEEK_FAILED = 12,
    LF_LOCK_FAILED = 13,
    LF_READ_ONLY = 14,
    LF_CACHE_IN_USE = 15,
};

inline constexpr int kLibFileHandles = 100;
inline constexpr std::int64_t kLibFileMinCache = 8232;

// Short name of a result ("LF_NOT_FOUND"), for messages and tools.
const char* LibFileResultName(int result);

// Marks every slot free, closing whatever was still open. Called once at program start.
void LibFileInit();

// Creates (or empties) a file with an empty index of `capacity` slots (0..32767).
LibFileResult LibFileCreate(const std::string& path, int capacity, std::uint16_t version);

// Opens `path` exclusively (`shared` 0) or shared with other processes (1). With `readOnly` 0
// the file is opened for reading and writing, falling back to reading only (and setting
// `readOnly` to 1); with 1 it is opened for reading only. A cache block of at least 8232 bytes
// is attached as LibFileAttachCache does; the caller frees it after LibFileClose. `handle` is
// -1 on failure.
LibFileResult LibFileOpen(const std::string& path, int shared, std::int64_t cacheSize,
                          unsigned char* cacheBlock, int& readOnly, int& handle);
LibFileResult LibFileAttachCache(int handle, unsigned char* block, std::int64_t size);
// A failed close leaves the handle open.
LibFileResult LibFileClose(int handle);

LibFileResult LibFileReadHeader(int handle, LibFileHeader& header);
// In: key. Out: the stored entry, its dataOffset absolute, stamp the current generation;
// position -1 when not found.
LibFileResult LibFileFind(int handle, LibFileEntry& entry);
// In: key, dataLength, caller bytes. Out: position, absolute dataOffset, stamp. Reserves
// dataLength zero bytes and leaves them locked for the caller's LibFileWriteData.
LibFileResult LibFileInsert(int handle, LibFileEntry& entry);
// In: key. Out: the removed entry.
LibFileResult LibFileDelete(int handle, LibFileEntry& entry);
// In: key, new dataLength, caller bytes; out as for insert. A body that grows moves to the end
// of the file; one that does not is rewritten in place.
LibFileResult LibFileReplace(int handle, LibFileEntry& entry);
LibFileResult LibFileReadData(int handle, const LibFileEntry& entry, std::int64_t offset,
                              std::int64_t length, void* buffer);
LibFileResult LibFileWriteData(int handle, const LibFileEntry& entry, std::int64_t offset,
                               std::int64_t length, const void* buffer);
LibFileResult LibFileUnlockRecord(int handle, const LibFileEntry& entry);

// --- Settings of the engine as a whole (tests, tools and the benchmark use these) ---

// How long waiting lock requests try before LF_LOCK_FAILED (10 rounds of 1 s unless set).
void LibFileSetLockWait(const platform::LockWait& wait);
// Where the engine gets its files (openPosixEngineFile unless set); returns the previous one.
EngineFileOpener LibFileSetOpener(EngineFileOpener opener);
// Whether an exclusive handle closes and reopens its file after appending to it. The new
// length is visible here at once, so this is off unless switched on (for measurements).
void LibFileSetReopenAfterExtend(bool on);
// Pages of the handle's cache (0 without one); -1 for a handle that is not open.
int LibFileCachePages(int handle);

}  // namespace qv::sectionfile
