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
// until LibFileUnlockRecord; growing the index first waits for all record locks. A batch of
// inserts is one such operation (see below). An exclusive handle locks nothing: nobody else
// can have the file open. docs/libfile.md tells the whole protocol.

#include <chrono>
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

// Short name of a result ("LF_NOT_FOUND"), for logs and tests.
const char* LibFileResultName(int result);
// A result in words for a user, its short name after it in parentheses ("there is no entry
// of that key (LF_NOT_FOUND)").
std::string LibFileResultText(int result);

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
// Checks that the file is whole, as a file cut short or written over by something else is
// not: its index lies inside the file, its keys are non-empty, at most 40 bytes and in
// ascending order, and every body lies inside the data area. LF_OK, or LF_READ_FAILED with
// `problem` saying what is wrong; another result when the file cannot be read at all. Reads
// the whole index once, under the header lock.
LibFileResult LibFileCheck(int handle, std::string& problem);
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

// --- Batched inserts ---
//
// A batch puts many keys into the index in one pass. LibFileBatchInsert checks and places each
// key as LibFileInsert does (the same result per key, the same slot, body space and body
// lock), but keeps the new entry in memory, and the bodies written into its space too (they
// go to the file in large writes). LibFileCommitBatch then grows the index in the file where
// the inserts one by one would have grown it, with one move of the data area, merges the
// batch into the index with one write and writes the header once, raising the generation by
// one. For a caller that writes each body before its next insert, the file is then the one
// the same inserts one by one would have left, but for the generation and the stamps of the
// new entries: one stamp per batch, the generation the commit writes. Body offsets handed out
// during a batch hold until its commit (the data area may move then), as they hold until the
// next insert one by one.
//
// A batch is one index operation: the header stays locked from the batch's first insert to
// its commit, and LibFileFind, LibFileReadHeader and LibFileReadData on the handle see the
// batch's entries and bodies. On a shared handle the caller commits as soon as
// LibFileBatchDue says the batch has held the header lock for its time (100 ms unless set),
// so that another process waiting for the lock gets it; after such a batch the handle lets a
// short turn pass before it locks the header for the next one. On an exclusive handle a batch
// may last as long as the caller likes.
//
// LibFileInsert, LibFileDelete, LibFileReplace and LibFileClose commit a batch in progress
// first and give its failure as theirs; a caller that must know what became of the batch
// commits it itself.

// What a commit leaves in the index.
enum class LibFileBatchOutcome {
    Stored,   // every entry of the batch
    Undone,   // none of them: the index is as before the batch (grown, if the batch grew it)
    Unknown,  // undoing a failed commit failed as well: the index may be damaged
};

// In and out as for LibFileInsert; starts a batch (locking and reading the header) when the
// handle has none in progress.
LibFileResult LibFileBatchInsert(int handle, LibFileEntry& entry);
// Writes the batch into the index and ends it; LF_OK without a batch. `outcome` tells what the
// index holds afterwards, also when the result is a failure.
LibFileResult LibFileCommitBatch(int handle, LibFileBatchOutcome* outcome = nullptr);
// Entries of the batch in progress; -1 when the handle has none (or is not open).
int LibFileBatchSize(int handle);
// Whether the batch in progress on a shared handle has held the header lock for its time.
bool LibFileBatchDue(int handle);

// --- Settings of the engine as a whole (tests, tools and the benchmark use these) ---

// How long a batch on a shared handle may hold the header lock, and the pause after such a
// batch before the handle locks the header again (100 ms and 5 ms unless set).
void LibFileSetBatchTimes(std::chrono::milliseconds hold, std::chrono::milliseconds turn);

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
