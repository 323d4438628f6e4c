#include "sectionfile/LibFile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Assert.h"
#include "sectionfile/BatchIndex.h"
#include "sectionfile/PageCache.h"

namespace qv::sectionfile {
namespace {

constexpr std::int64_t kWorkBufferSize = 8192;
// Ranges longer than the work buffer move through a buffer of this size: a move of the data
// area (megabytes when the index grows) or of a large index then costs a few dozen file calls
// instead of thousands, and no cached page outside the range is lost.
constexpr std::int64_t kMoveBufferSize = 256 * 1024;
// A batch writes the bodies it holds once they come to this much.
constexpr std::size_t kTailFlush = 256 * 1024;
constexpr std::int32_t kBlockEntries = 128;  // the search reads the last <= 128 entries at once
constexpr std::int64_t kTransferPiece = 16384;
constexpr std::int64_t kFillPiece = 8192;
constexpr std::int32_t kGrowthLimit = 4096;
constexpr std::int64_t kMaxFileOffset = std::numeric_limits<std::int32_t>::max();

using Clock = std::chrono::steady_clock;

// A batch of inserts on one handle: from its first insert, which locks and reads the header,
// to its commit, which writes the index and the header.
struct Batch {
    bool active = false;
    LibFileHeader header;  // as read (count: the entries in the file), capacity as grown
    bool grew = false;     // the index grew: the header must be written back
    // The index grows when the inserts one by one would have grown it, but in the file only
    // once, when the batch is committed: capacity is what it has grown to so far. The last
    // growth one by one would have left in the new free slots the start of the data area as
    // it was then (lastGrowthData bytes), then zeros; the commit puts the same bytes there.
    std::int32_t capacity = 0;
    std::int32_t lastGrowthFrom = -1;
    std::int32_t lastGrowthBy = 0;
    std::int64_t lastGrowthData = 0;
    // Body space the batch hands out is kept here until it goes to the file in one write: it
    // starts at tailStart, the end of the file (-1: not known yet), and the caller's bodies
    // are copied into it. What the caller does not write stays zero, as the zero fill of an
    // insert one by one leaves it.
    std::int64_t tailStart = -1;
    std::vector<unsigned char> tail;
    // The file's index (entries 0..count-1), read whole at the batch's first look-up: the
    // batch searches it in memory and merges its new entries into it.
    std::vector<unsigned char> index;
    bool indexRead = false;
    BatchIndex pending;  // the new entries
    Clock::time_point lockedAt;
    Clock::time_point nextLock;  // a shared handle locks the header for a batch no earlier
};

struct HandleSlot {
    std::unique_ptr<EngineFile> file;  // null while the slot is free
    std::string path;
    bool readOnly = false;
    bool openedShared = false;
    bool shared = false;  // opened shared and locks work: only then does the handle lock
    PageCache cache;
    Batch batch;
};

// Everything the engine keeps for the whole process.
struct EngineState {
    std::array<HandleSlot, kLibFileHandles> slots;
    std::array<unsigned char, kWorkBufferSize> work{};
    std::unique_ptr<unsigned char[]> moveBuffer;  // kMoveBufferSize, made when first needed
    EngineFileOpener opener = openPosixEngineFile;
    platform::LockWait lockWait;
    bool reopenAfterExtend = false;
    std::chrono::milliseconds batchHold{100};
    std::chrono::milliseconds batchTurn{5};
};

EngineState& engine() {
    static EngineState state;
    return state;
}

const unsigned char kZeros[kFillPiece] = {};

// The header's counters wrap like the 32-bit fields they are.
std::int32_t plusWrap(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

HandleSlot* openSlot(int handle) {
    if (!QV_REQUIRE(handle >= 0 && handle < kLibFileHandles)) {
        return nullptr;
    }
    HandleSlot& slot = engine().slots[handle];
    if (!QV_REQUIRE(slot.file != nullptr)) {
        return nullptr;
    }
    return &slot;
}

// A header that could not have been written by the engine gives no safe index to work on.
bool headerUsable(const LibFileHeader& h) {
    return h.capacity >= 0 && h.capacity <= kLibFileMaxCapacity && h.count >= 0 &&
           h.count <= h.capacity;
}

// --- locks (only on shared handles) ---

LibFileResult lockRange(HandleSlot& s, std::int64_t start, std::int64_t length) {
    if (!s.shared) {
        return LF_OK;
    }
    return s.file->lock(start, length, &engine().lockWait) == platform::LockResult::Locked
               ? LF_OK
               : LF_LOCK_FAILED;
}

LibFileResult unlockRange(HandleSlot& s, std::int64_t start, std::int64_t length) {
    if (!s.shared) {
        return LF_OK;
    }
    return s.file->unlock(start, length) ? LF_OK : LF_LOCK_FAILED;
}

LibFileResult releaseHeader(HandleSlot& s) {
    return unlockRange(s, 0, kLibFileHeaderSize);
}

// --- byte transfers ---

LibFileResult readDirect(HandleSlot& s, std::int64_t pos, void* buffer, std::int64_t length) {
    if (!s.file->seek(pos)) {
        return LF_SEEK_FAILED;
    }
    auto* p = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        std::int64_t piece = std::min(length, kTransferPiece);
        if (s.file->read(p, piece) != piece) {
            return LF_READ_FAILED;
        }
        p += piece;
        length -= piece;
    }
    return LF_OK;
}

LibFileResult writeDirect(HandleSlot& s, std::int64_t pos, const void* buffer,
                          std::int64_t length) {
    if (!s.file->seek(pos)) {
        return LF_SEEK_FAILED;
    }
    const auto* p = static_cast<const unsigned char*>(buffer);
    while (length > 0) {
        std::int64_t piece = std::min(length, kTransferPiece);
        if (s.file->write(p, piece) != piece) {
            return LF_WRITE_FAILED;
        }
        p += piece;
        length -= piece;
    }
    return LF_OK;
}

LibFileResult loadPage(HandleSlot& s, int slot, std::int64_t page) {
    s.cache.drop(slot);
    if (!s.file->seek(page * PageCache::kPageSize)) {
        return LF_SEEK_FAILED;
    }
    std::int64_t got = s.file->read(s.cache.data(slot), PageCache::kPageSize);
    if (got < 1) {
        return LF_READ_FAILED;
    }
    s.cache.setPage(slot, page, static_cast<int>(got));
    return LF_OK;
}

LibFileResult readBytes(HandleSlot& s, std::int64_t pos, void* buffer, std::int64_t length) {
    if (!s.cache.attached()) {
        return readDirect(s, pos, buffer, length);
    }
    if (pos < 0) {
        return LF_SEEK_FAILED;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        std::int64_t page = pos / PageCache::kPageSize;
        int within = static_cast<int>(pos % PageCache::kPageSize);
        std::int64_t piece = std::min<std::int64_t>(length, PageCache::kPageSize - within);
        int needed = within + static_cast<int>(piece);
        int slot = s.cache.find(page);
        if (slot < 0) {
            slot = s.cache.takeVictim();
            if (LibFileResult rc = loadPage(s, slot, page)) {
                return rc;
            }
        } else if (s.cache.validBytes(slot) < needed) {
            // The page was read at the end of the file, which has grown since.
            if (LibFileResult rc = loadPage(s, slot, page)) {
                return rc;
            }
        }
        if (s.cache.validBytes(slot) < needed) {
            return LF_READ_FAILED;  // past the end of the file
        }
        std::memcpy(out, s.cache.data(slot) + within, static_cast<std::size_t>(piece));
        out += piece;
        pos += piece;
        length -= piece;
    }
    return LF_OK;
}

LibFileResult writeBytes(HandleSlot& s, std::int64_t pos, const void* buffer, std::int64_t length) {
    if (!s.cache.attached()) {
        return writeDirect(s, pos, buffer, length);
    }
    if (pos < 0) {
        return LF_SEEK_FAILED;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    while (length > 0) {
        std::int64_t page = pos / PageCache::kPageSize;
        int within = static_cast<int>(pos % PageCache::kPageSize);
        std::int64_t piece = std::min<std::int64_t>(length, PageCache::kPageSize - within);
        int slot = s.cache.find(page);
        if (!s.file->seek(pos)) {
            return LF_SEEK_FAILED;
        }
        if (s.file->write(in, piece) != piece) {
            if (slot >= 0) {
                s.cache.drop(slot);  // the file may hold part of the piece
            }
            return LF_WRITE_FAILED;
        }
        if (slot >= 0) {
            std::memcpy(s.cache.data(slot) + within, in, static_cast<std::size_t>(piece));
            int valid = s.cache.validBytes(slot);
            if (within <= valid) {
                s.cache.setValid(slot, std::max<int>(valid, within + static_cast<int>(piece)));
            }
        }
        in += piece;
        pos += piece;
        length -= piece;
    }
    return LF_OK;
}

LibFileResult copyChunk(HandleSlot& s, std::int64_t from, std::int64_t to, std::int64_t n,
                        unsigned char* buffer) {
    if (!s.file->seek(from)) {
        return LF_SEEK_FAILED;
    }
    if (s.file->read(buffer, n) != n) {
        return LF_READ_FAILED;
    }
    if (!s.file->seek(to)) {
        return LF_SEEK_FAILED;
    }
    if (s.file->write(buffer, n) != n) {
        return LF_WRITE_FAILED;
    }
    return LF_OK;
}

// Shifts the bytes [start, end) by d, in the order that copies every byte before it is
// overwritten. Goes straight to the file; cached pages it touches are dropped.
LibFileResult moveBytes(HandleSlot& s, std::int64_t start, std::int64_t end, std::int64_t d) {
    if (end < 0 && !s.file->seekEnd(end)) {
        return LF_SEEK_FAILED;
    }
    if (d == 0 || end <= start) {
        return LF_OK;
    }
    unsigned char* buffer = engine().work.data();
    std::int64_t chunk = kWorkBufferSize;
    if (end - start > kWorkBufferSize) {
        std::unique_ptr<unsigned char[]>& big = engine().moveBuffer;
        if (!big) {
            big = std::make_unique<unsigned char[]>(kMoveBufferSize);
        }
        buffer = big.get();
        chunk = kMoveBufferSize;
    }
    LibFileResult rc = LF_OK;
    if (d > 0) {
        for (std::int64_t top = end; top > start && rc == LF_OK;) {
            std::int64_t n = std::min(chunk, top - start);
            top -= n;
            rc = copyChunk(s, top, top + d, n, buffer);
        }
    } else {
        for (std::int64_t bottom = start; bottom < end && rc == LF_OK;) {
            std::int64_t n = std::min(chunk, end - bottom);
            rc = copyChunk(s, bottom, bottom + d, n, buffer);
            bottom += n;
        }
    }
    // Also after a failure: the pages may no longer match the file.
    if (s.cache.attached()) {
        s.cache.dropPages(std::min(start, start + d) / PageCache::kPageSize,
                          (std::max(end, end + d) - 1) / PageCache::kPageSize);
    }
    return rc;
}

// After the file was made longer: an exclusive handle closes and reopens it when asked to.
LibFileResult reopenAfterExtend(HandleSlot& s) {
    if (s.openedShared || !engine().reopenAfterExtend) {
        return LF_OK;
    }
    if (!s.file->close()) {
        return LF_CLOSE_FAILED;
    }
    auto reopened = engine().opener(s.path, FileAccess::ReadWrite, platform::ShareMode::Exclusive);
    if (!reopened) {
        return LF_OPEN_FAILED;
    }
    s.file = std::move(reopened);
    return LF_OK;
}

// Appends `size` zero bytes; `oldEnd` receives the end of the file before them. A file that
// ends before `minEnd` (the start of its data area) is shorter than its own index and is not
// extended.
LibFileResult extend(HandleSlot& s, std::int64_t size, std::int64_t minEnd, std::int64_t& oldEnd) {
    if (!s.file->seekEnd(oldEnd)) {
        return LF_SEEK_FAILED;
    }
    if (oldEnd < minEnd) {
        return LF_READ_FAILED;
    }
    if (oldEnd + size > kMaxFileOffset) {
        return LF_FILL_FAILED;  // offsets in the file are 32-bit
    }
    for (std::int64_t left = size; left > 0;) {
        std::int64_t n = std::min(left, kFillPiece);
        if (s.file->write(kZeros, n) != n) {
            return LF_FILL_FAILED;
        }
        left -= n;
    }
    return reopenAfterExtend(s);
}

// --- header ---

// Takes the header lock and reads the header; on failure the lock is not held.
LibFileResult readHeaderLocked(HandleSlot& s, LibFileHeader& h) {
    if (LibFileResult rc = lockRange(s, 0, kLibFileHeaderSize)) {
        return rc;
    }
    if (!s.shared && s.cache.attached()) {
        h = decodeHeader(s.cache.headerCopy());
        return LF_OK;
    }
    unsigned char raw[kLibFileHeaderSize];
    LibFileResult rc = readDirect(s, 0, raw, kLibFileHeaderSize);
    if (rc == LF_OK) {
        h = decodeHeader(raw);
        if (!headerUsable(h)) {
            rc = LF_READ_FAILED;
        }
    }
    if (rc != LF_OK) {
        releaseHeader(s);
        return rc;
    }
    if (s.shared && s.cache.attached() && h.generation != s.cache.cachedGeneration) {
        s.cache.dropAll();  // another process changed the index
        s.cache.cachedGeneration = h.generation;
    }
    return LF_OK;
}

// Writes the header, keeping the header lock.
LibFileResult writeHeader(HandleSlot& s, const LibFileHeader& h) {
    unsigned char raw[kLibFileHeaderSize];
    encodeHeader(h, raw);
    if (s.cache.attached()) {
        if (!s.shared) {
            std::memcpy(s.cache.headerCopy(), raw, sizeof raw);
        }
        s.cache.cachedGeneration = h.generation;
    }
    LibFileResult rc = writeDirect(s, 0, raw, sizeof raw);
    if (s.cache.attached()) {
        int slot = s.cache.find(0);
        if (slot >= 0 && rc == LF_OK && s.cache.validBytes(slot) >= kLibFileHeaderSize) {
            std::memcpy(s.cache.data(slot), raw, sizeof raw);
        } else if (slot >= 0) {
            s.cache.drop(slot);
        }
    }
    return rc;
}

// Writes the header and releases the header lock, whatever the write gave.
LibFileResult writeHeaderUnlock(HandleSlot& s, const LibFileHeader& h) {
    LibFileResult rc = writeHeader(s, h);
    LibFileResult unlocked = releaseHeader(s);
    return rc != LF_OK ? rc : unlocked;
}

// --- index ---

LibFileResult readEntry(HandleSlot& s, const LibFileHeader& h, std::int32_t slot, LibFileEntry& e) {
    if (slot < 0 || slot >= h.count) {
        return LF_BAD_KEY;
    }
    unsigned char raw[kLibFileEntrySize];
    if (LibFileResult rc = readBytes(s, libFileSlotOffset(slot), raw, sizeof raw)) {
        return rc;
    }
    e = decodeEntry(raw);
    e.position = slot;
    return LF_OK;
}

struct SearchResult {
    bool found = false;
    std::int32_t slot = 0;  // found: the entry's slot; else where the key would go
    LibFileEntry entry;     // found: the stored entry, stamp = current generation
};

LibFileResult search(HandleSlot& s, const LibFileHeader& h, const char* key, SearchResult& r) {
    r = SearchResult{};
    auto found = [&](const LibFileEntry& e) {
        r.found = true;
        r.slot = e.position;
        r.entry = e;
        r.entry.stamp = h.generation;
        return LF_OK;
    };
    if (h.count == 0) {
        return LF_OK;
    }
    LibFileEntry e;
    if (LibFileResult rc = readEntry(s, h, h.count - 1, e)) {
        return rc;
    }
    int c = compareKeys(key, e.key);
    if (c == 0) {
        return found(e);
    }
    if (c > 0) {
        r.slot = h.count;
        return LF_OK;
    }
    if (LibFileResult rc = readEntry(s, h, 0, e)) {
        return rc;
    }
    c = compareKeys(key, e.key);
    if (c == 0) {
        return found(e);
    }
    if (c < 0) {
        r.slot = 0;
        return LF_OK;
    }
    std::int32_t lo = 0, hi = h.count - 1;
    while (hi - lo >= kBlockEntries) {
        std::int32_t mid = (lo + hi) / 2;
        if (LibFileResult rc = readEntry(s, h, mid, e)) {
            return rc;
        }
        c = compareKeys(key, e.key);
        if (c == 0) {
            return found(e);
        }
        if (c < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    std::int32_t n = hi - lo + 1;
    if (n <= 0) {
        r.slot = lo;
        return LF_OK;
    }
    unsigned char* block = engine().work.data();
    if (LibFileResult rc =
            readBytes(s, libFileSlotOffset(lo), block, std::int64_t{n} * kLibFileEntrySize)) {
        return rc;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const unsigned char* raw = block + std::int64_t{i} * kLibFileEntrySize;
        c = compareKeys(key, reinterpret_cast<const char*>(raw + 20));
        if (c == 0) {
            e = decodeEntry(raw);
            e.position = lo + i;
            return found(e);
        }
        if (c < 0) {
            r.slot = lo + i;
            return LF_OK;
        }
    }
    r.slot = hi + 1;
    return LF_OK;
}

// Turns a stored (data-area relative) offset into the file offset callers work with.
bool toAbsolute(LibFileEntry& e, std::int32_t capacity) {
    std::int64_t abs = e.dataOffset + libFileDataStart(capacity);
    if (abs < std::numeric_limits<std::int32_t>::min() || abs > kMaxFileOffset) {
        return false;
    }
    e.dataOffset = static_cast<std::int32_t>(abs);
    return true;
}

// A key for a new entry: 1 to 40 bytes and terminated.
bool keyStorable(const LibFileEntry& e) {
    std::size_t n = ::strnlen(e.key, kLibFileKeyField);
    return n >= 1 && n <= static_cast<std::size_t>(kLibFileMaxKey);
}

void zeroKeyTail(LibFileEntry& e) {
    std::size_t n = ::strnlen(e.key, kLibFileKeyField);
    std::memset(e.key + n, 0, kLibFileKeyField - n);
}

// The slots a full index of `capacity` slots grows by.
std::int32_t growthOf(std::int32_t capacity) {
    // An index of no slots grows by one, or it would never grow.
    return std::min({std::max(capacity, 1), kGrowthLimit, kLibFileMaxCapacity - capacity});
}

// Grows the index by g slots, moving the whole data area. `changed` is set once the data
// area starts to move: from then on a failure still writes the header back.
LibFileResult growIndexBy(HandleSlot& s, LibFileHeader& h, std::int32_t g, bool& changed) {
    std::int64_t end = 0;
    if (!s.file->seekEnd(end)) {
        return LF_SEEK_FAILED;
    }
    const std::int64_t dataStart = libFileDataStart(h.capacity);
    if (end < dataStart) {
        return LF_READ_FAILED;
    }
    // Every body is about to move: wait until no other process holds a record lock, which is
    // when the whole data area can be locked.
    if (LibFileResult rc = lockRange(s, dataStart, end - dataStart)) {
        return rc;
    }
    if (LibFileResult rc = unlockRange(s, dataStart, end - dataStart)) {
        return rc;
    }
    std::int64_t oldEnd = 0;
    if (LibFileResult rc = extend(s, std::int64_t{kLibFileEntrySize} * g, dataStart, oldEnd)) {
        return rc;
    }
    changed = true;
    if (LibFileResult rc = moveBytes(s, dataStart, oldEnd, std::int64_t{kLibFileEntrySize} * g)) {
        return rc;
    }
    h.capacity += g;
    return LF_OK;
}

// Grows a full index by up to its own size.
LibFileResult growIndex(HandleSlot& s, LibFileHeader& h, bool& changed) {
    if (h.capacity >= kLibFileMaxCapacity) {
        return LF_INDEX_FULL;
    }
    return growIndexBy(s, h, growthOf(h.capacity), changed);
}

// Ends an index operation that changed (or may have changed) the index.
LibFileResult finishChanged(HandleSlot& s, LibFileHeader& h, LibFileResult rc) {
    h.generation = plusWrap(h.generation, 1);
    LibFileResult written = writeHeaderUnlock(s, h);
    return rc != LF_OK ? rc : written;
}

// Ends an index operation that changed nothing.
LibFileResult finishUnchanged(HandleSlot& s, LibFileResult rc) {
    LibFileResult released = releaseHeader(s);
    return rc != LF_OK ? rc : released;
}

void resetSlot(HandleSlot& s) {
    s.file.reset();
    s.path.clear();
    s.readOnly = s.openedShared = s.shared = false;
    s.cache.detach();
    s.batch = Batch{};
}

// --- batches ---

// One transfer of a whole range, straight to the file: the index a batch merges is read and
// written with one call each. Cached pages the write touches are dropped.
LibFileResult readWhole(HandleSlot& s, std::int64_t pos, void* buffer, std::int64_t length) {
    if (!s.file->seek(pos)) {
        return LF_SEEK_FAILED;
    }
    return s.file->read(buffer, length) == length ? LF_OK : LF_READ_FAILED;
}

LibFileResult writeWhole(HandleSlot& s, std::int64_t pos, const void* buffer, std::int64_t length) {
    LibFileResult rc = LF_OK;
    if (!s.file->seek(pos)) {
        rc = LF_SEEK_FAILED;
    } else if (s.file->write(buffer, length) != length) {
        rc = LF_WRITE_FAILED;
    }
    if (s.cache.attached() && length > 0) {
        s.cache.dropPages(pos / PageCache::kPageSize, (pos + length - 1) / PageCache::kPageSize);
    }
    return rc;
}

// Writes the body space the batch holds to the end of the file. A failed write keeps it, to
// be written again from the same place.
LibFileResult flushTail(HandleSlot& s, Batch& b) {
    if (b.tail.empty()) {
        return LF_OK;
    }
    const auto size = static_cast<std::int64_t>(b.tail.size());
    LibFileResult rc = writeWhole(s, b.tailStart, b.tail.data(), size);
    if (rc != LF_OK) {
        return rc;
    }
    b.tailStart += size;
    b.tail.clear();
    return reopenAfterExtend(s);
}

// Reads the file's index for the batch, once.
LibFileResult readIndex(HandleSlot& s, Batch& b) {
    if (b.indexRead) {
        return LF_OK;
    }
    b.index.resize(std::size_t{kLibFileEntrySize} * b.header.count);
    LibFileResult rc = readWhole(s, libFileSlotOffset(0), b.index.data(),
                                 static_cast<std::int64_t>(b.index.size()));
    if (rc != LF_OK) {
        b.index.clear();
        return rc;
    }
    b.indexRead = true;
    return LF_OK;
}

// The search of the file's index, on the batch's copy of it.
LibFileResult searchIndex(HandleSlot& s, Batch& b, const char* key, SearchResult& r) {
    r = SearchResult{};
    if (LibFileResult rc = readIndex(s, b)) {
        return rc;
    }
    auto keyAt = [&](std::int32_t slot) {
        return reinterpret_cast<const char*>(b.index.data() +
                                             std::size_t{kLibFileEntrySize} * slot + 20);
    };
    std::int32_t lo = 0, hi = b.header.count;  // the slot lies in [lo, hi]
    while (lo < hi) {
        std::int32_t mid = lo + (hi - lo) / 2;
        if (compareKeys(keyAt(mid), key) < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    r.slot = lo;
    if (lo < b.header.count && compareKeys(keyAt(lo), key) == 0) {
        r.found = true;
        r.entry = decodeEntry(b.index.data() + std::size_t{kLibFileEntrySize} * lo);
        r.entry.position = lo;
        r.entry.stamp = b.header.generation;
    }
    return LF_OK;
}

// Locks and reads the header for a new batch, unless one is in progress.
LibFileResult startBatch(HandleSlot& s) {
    Batch& b = s.batch;
    if (b.active) {
        return LF_OK;
    }
    if (s.shared && Clock::now() < b.nextLock) {
        // The last batch held the header for its whole time: others waiting for the lock
        // get their turn before this handle takes it again.
        std::this_thread::sleep_until(b.nextLock);
    }
    LibFileHeader h;
    if (LibFileResult rc = readHeaderLocked(s, h)) {
        return rc;
    }
    b.active = true;
    b.header = h;
    b.grew = false;
    b.capacity = h.capacity;
    b.lastGrowthFrom = -1;
    b.lastGrowthBy = 0;
    b.lastGrowthData = 0;
    b.tailStart = -1;
    b.tail.clear();
    b.index.clear();
    b.indexRead = false;
    b.pending.clear();
    b.lockedAt = Clock::now();
    return LF_OK;
}

// Grows the index in the file to the batch's capacity, with one move of the data area, and
// fills the free slots as the last growth one by one would have left them.
LibFileResult growForBatch(HandleSlot& s, Batch& b, LibFileHeader& h) {
    bool changed = false;
    LibFileResult rc = growIndexBy(s, h, b.capacity - h.capacity, changed);
    b.grew = b.grew || changed;
    if (rc != LF_OK) {
        return rc;
    }
    const std::int64_t used = h.count + std::int64_t{b.pending.size()};
    const std::int64_t from = std::int64_t{kLibFileEntrySize} * (used - b.lastGrowthFrom);
    const std::int64_t size = std::int64_t{kLibFileEntrySize} * b.lastGrowthBy;
    if (b.lastGrowthFrom < 0 || from >= size) {
        return LF_OK;  // no free slot left
    }
    std::vector<unsigned char> stale(static_cast<std::size_t>(size - from));
    const std::int64_t fromData = std::min(b.lastGrowthData, size) - from;
    if (fromData > 0) {
        rc = readWhole(s, libFileDataStart(h.capacity) + from, stale.data(), fromData);
    }
    if (rc == LF_OK) {
        rc = writeWhole(s, libFileSlotOffset(used), stale.data(),
                        static_cast<std::int64_t>(stale.size()));
    }
    return rc;
}

// The entries of the batch merged into the index from the first slot that changes, then the
// header. A failure puts the old entries and the old count back.
LibFileResult mergeBatch(HandleSlot& s, Batch& b, LibFileHeader h, LibFileBatchOutcome& outcome) {
    const std::int32_t n = h.count;
    const std::int32_t m = b.pending.size();
    const std::int32_t first = b.pending.front().fileSlot;
    // Every insert searched the index, so the batch holds it.
    const unsigned char* old = b.index.data() + std::size_t{kLibFileEntrySize} * first;
    const auto oldSize = static_cast<std::int64_t>(std::size_t{kLibFileEntrySize} * (n - first));
    std::vector<unsigned char> merged(std::size_t{kLibFileEntrySize} * (n - first + m));
    unsigned char* out = merged.data();
    std::int32_t taken = first;  // file entries copied so far
    // The file's index may be empty, and then holds no memory at all to copy from.
    auto copyOld = [&](std::int32_t from, std::int32_t to) {
        const std::size_t bytes = std::size_t{kLibFileEntrySize} * (to - from);
        if (bytes > 0) {
            std::memcpy(out, old + std::size_t{kLibFileEntrySize} * (from - first), bytes);
            out += bytes;
        }
    };
    b.pending.forEach([&](const BatchIndex::Item& item) {
        copyOld(taken, item.fileSlot);
        taken = item.fileSlot;
        std::memcpy(out, item.raw, kLibFileEntrySize);
        out += kLibFileEntrySize;
    });
    copyOld(taken, n);

    LibFileResult rc = writeWhole(s, libFileSlotOffset(first), merged.data(),
                                  static_cast<std::int64_t>(merged.size()));
    if (rc == LF_OK) {
        LibFileHeader done = h;
        done.count = n + m;
        done.generation = plusWrap(h.generation, 1);
        rc = writeHeader(s, done);
        if (rc == LF_OK) {
            outcome = LibFileBatchOutcome::Stored;
            return releaseHeader(s);
        }
    }
    // Undo: the slots that were rewritten get their old entries, the header its old count
    // (under a new generation: the index bytes have changed meanwhile).
    LibFileResult undo = writeWhole(s, libFileSlotOffset(first), old, oldSize);
    h.generation = plusWrap(h.generation, 1);
    if (undo == LF_OK) {
        undo = writeHeader(s, h);
    }
    outcome = undo == LF_OK ? LibFileBatchOutcome::Undone : LibFileBatchOutcome::Unknown;
    releaseHeader(s);
    return rc;
}

LibFileResult commitBatch(HandleSlot& s, LibFileBatchOutcome& outcome) {
    outcome = LibFileBatchOutcome::Stored;
    Batch& b = s.batch;
    if (!b.active) {
        return LF_OK;
    }
    const bool usedItsTime = s.shared && Clock::now() - b.lockedAt >= engine().batchHold;
    LibFileHeader h = b.header;
    LibFileResult rc = flushTail(s, b);
    if (rc == LF_OK && b.capacity > h.capacity) {
        rc = growForBatch(s, b, h);
    }
    if (rc != LF_OK) {
        // Entries would point past the end of the file or into a data area that did not
        // move: none goes in.
        outcome = b.pending.empty() ? LibFileBatchOutcome::Stored : LibFileBatchOutcome::Undone;
        rc = b.grew ? finishChanged(s, h, rc) : finishUnchanged(s, rc);
    } else if (!b.pending.empty()) {
        rc = mergeBatch(s, b, h, outcome);
    } else {
        rc = b.grew ? finishChanged(s, h, LF_OK) : finishUnchanged(s, LF_OK);
    }
    b.tailStart = -1;
    b.tail.clear();
    b.active = false;
    b.pending.clear();
    b.index.clear();
    b.indexRead = false;
    if (usedItsTime) {
        b.nextLock = Clock::now() + engine().batchTurn;
    }
    return rc;
}

// Other index operations on a handle first commit its batch.
LibFileResult settleBatch(HandleSlot& s) {
    LibFileBatchOutcome outcome;
    return commitBatch(s, outcome);
}

// A look-up in the file's index and the batch together.
LibFileResult findInBatch(HandleSlot& s, LibFileEntry& entry) {
    Batch& b = s.batch;
    BatchIndex::Lookup pending = b.pending.find(entry.key);
    LibFileEntry found;
    if (pending.item != nullptr) {
        found = decodeEntry(pending.item->raw);
        found.position = pending.item->fileSlot + pending.less;
        found.stamp = b.header.generation;
    } else {
        SearchResult r;
        if (LibFileResult rc = searchIndex(s, b, entry.key, r)) {
            return rc;
        }
        if (!r.found) {
            return LF_NOT_FOUND;
        }
        found = r.entry;
        found.position = r.slot + pending.less;
    }
    if (!toAbsolute(found, b.header.capacity)) {
        return LF_READ_FAILED;
    }
    entry = found;
    return LF_OK;
}

}  // namespace

const char* LibFileResultName(int result) {
    static const char* const kNames[] = {
        "LF_OK",          "LF_CREATE_FAILED", "LF_OPEN_FAILED",  "LF_CLOSE_FAILED",
        "LF_FILL_FAILED", "LF_READ_FAILED",   "LF_WRITE_FAILED", "LF_NOT_FOUND",
        "LF_DUPLICATE",   "LF_BAD_KEY",       "LF_INDEX_FULL",   "LF_NO_HANDLE",
        "LF_SEEK_FAILED", "LF_LOCK_FAILED",   "LF_READ_ONLY",    "LF_CACHE_IN_USE",
    };
    if (result < 0 || result >= static_cast<int>(std::size(kNames))) {
        return "unknown result";
    }
    return kNames[result];
}

std::string LibFileResultText(int result) {
    static const char* const kWords[] = {
        "done",
        "the file cannot be created",
        "the file cannot be opened",
        "the file cannot be closed",
        "the new file cannot be filled (the disk may be full)",
        "the file cannot be read",
        "the file cannot be written",
        "there is no entry of that key",
        "an entry of that key is there already",
        "the key is empty or longer than 40 bytes",
        "the file's index is full",
        "too many section files are open",
        "a place in the file cannot be reached",
        "another program keeps the file locked",
        "the file is open for reading only",
        "the page cache is in use",
    };
    if (result < 0 || result >= static_cast<int>(std::size(kWords))) {
        return "an unknown result " + std::to_string(result);
    }
    return std::string(kWords[result]) + " (" + LibFileResultName(result) + ")";
}

void LibFileInit() {
    for (HandleSlot& s : engine().slots) {
        resetSlot(s);
    }
}

LibFileResult LibFileCreate(const std::string& path, int capacity, std::uint16_t version) {
    if (!QV_REQUIRE(capacity >= 0 && capacity <= kLibFileMaxCapacity)) {
        return LF_CREATE_FAILED;
    }
    auto file = engine().opener(path, FileAccess::Create, platform::ShareMode::Shared);
    if (!file) {
        return LF_CREATE_FAILED;
    }
    LibFileHeader h;
    h.version = version;
    h.capacity = capacity;
    unsigned char raw[kLibFileHeaderSize];
    encodeHeader(h, raw);
    if (file->write(raw, sizeof raw) != kLibFileHeaderSize) {
        return LF_FILL_FAILED;
    }
    std::int64_t left = std::int64_t{kLibFileEntrySize} * capacity;
    while (left > 0) {
        std::int64_t n = std::min(left, kFillPiece);
        if (file->write(kZeros, n) != n) {
            return LF_FILL_FAILED;
        }
        left -= n;
    }
    return file->close() ? LF_OK : LF_CLOSE_FAILED;
}

LibFileResult LibFileOpen(const std::string& path, int shared, std::int64_t cacheSize,
                          unsigned char* cacheBlock, int& readOnly, int& handle) {
    handle = -1;
    EngineState& st = engine();
    auto free = std::find_if(st.slots.begin(), st.slots.end(),
                             [](const HandleSlot& s) { return s.file == nullptr; });
    if (free == st.slots.end()) {
        return LF_NO_HANDLE;
    }
    HandleSlot& s = *free;
    const auto mode = shared ? platform::ShareMode::Shared : platform::ShareMode::Exclusive;
    std::unique_ptr<EngineFile> file;
    if (readOnly == 0) {
        file = st.opener(path, FileAccess::ReadWrite, mode);
        if (!file) {
            readOnly = 1;
        }
    }
    if (readOnly != 0) {
        readOnly = 1;
        file = st.opener(path, FileAccess::ReadOnly, mode);
    }
    if (!file) {
        return LF_OPEN_FAILED;
    }
    resetSlot(s);
    s.file = std::move(file);
    s.path = path;
    s.readOnly = readOnly != 0;
    s.openedShared = shared != 0;
    // Lock only where locks work: probe one byte without waiting.
    if (shared && s.file->lock(kLibFileHeaderSize, 1, nullptr) == platform::LockResult::Locked) {
        s.file->unlock(kLibFileHeaderSize, 1);
        s.shared = true;
    }
    const int index = static_cast<int>(free - st.slots.begin());
    if (cacheBlock != nullptr && cacheSize >= kLibFileMinCache) {
        if (LibFileResult rc = LibFileAttachCache(index, cacheBlock, cacheSize)) {
            // No half-open handle is left behind.
            s.file->close();
            resetSlot(s);
            return rc;
        }
    }
    handle = index;
    return LF_OK;
}

LibFileResult LibFileAttachCache(int handle, unsigned char* block, std::int64_t size) {
    HandleSlot* s = openSlot(handle);
    if (!s) {
        return LF_SEEK_FAILED;
    }
    if (s->cache.attached()) {
        return LF_CACHE_IN_USE;
    }
    if (!QV_REQUIRE(block != nullptr && size >= kLibFileMinCache)) {
        return LF_OK;  // the handle goes on without a cache
    }
    s->cache.attach(block, size);
    if (!s->shared) {
        // Nobody else writes this file: the header can be served from the copy from now on.
        unsigned char raw[kLibFileHeaderSize];
        LibFileResult rc = readDirect(*s, 0, raw, sizeof raw);
        LibFileHeader h = decodeHeader(raw);
        if (rc == LF_OK && !headerUsable(h)) {
            rc = LF_READ_FAILED;
        }
        if (rc != LF_OK) {
            s->cache.detach();
            return rc;
        }
        std::memcpy(s->cache.headerCopy(), raw, sizeof raw);
        s->cache.cachedGeneration = h.generation;
    }
    return LF_OK;
}

LibFileResult LibFileClose(int handle) {
    if (!QV_REQUIRE(handle >= 0 && handle < kLibFileHandles)) {
        return LF_CLOSE_FAILED;
    }
    HandleSlot& s = engine().slots[handle];
    if (!QV_REQUIRE(s.file != nullptr)) {
        return LF_CLOSE_FAILED;
    }
    // A batch still in progress is committed; the file is closed whatever that gave.
    LibFileResult committed = settleBatch(s);
    if (!s.file->close()) {
        return LF_CLOSE_FAILED;
    }
    resetSlot(s);
    return committed;
}

LibFileResult LibFileReadHeader(int handle, LibFileHeader& header) {
    HandleSlot* s = openSlot(handle);
    if (!s) {
        return LF_SEEK_FAILED;
    }
    if (s->batch.active) {
        header = s->batch.header;
        header.count += s->batch.pending.size();
        header.capacity = s->batch.capacity;
        return LF_OK;
    }
    LibFileHeader h;
    if (LibFileResult rc = readHeaderLocked(*s, h)) {
        return rc;
    }
    header = h;
    return releaseHeader(*s);
}

LibFileResult LibFileCheck(int handle, std::string& problem) {
    problem.clear();
    HandleSlot* s = openSlot(handle);
    if (!s) {
        return LF_SEEK_FAILED;
    }
    if (s->batch.active) {
        return LF_OK;  // the batch holds the header lock and has read the index already
    }
    LibFileHeader h;
    if (LibFileResult rc = readHeaderLocked(*s, h)) {
        std::int64_t size = 0;
        if (rc == LF_READ_FAILED && s->file->seekEnd(size)) {
            problem = size < kLibFileHeaderSize
                          ? "the file (" + std::to_string(size) +
                                " bytes) is shorter than the header of a library section file"
                          : "its header is not that of a library section file";
        }
        return rc;
    }
    auto damaged = [&](std::string what) {
        problem = std::move(what);
        releaseHeader(*s);
        return LF_READ_FAILED;
    };
    std::int64_t size = 0;
    if (!s->file->seekEnd(size)) {
        releaseHeader(*s);
        return LF_SEEK_FAILED;
    }
    const std::int64_t dataStart = libFileDataStart(h.capacity);
    if (dataStart > size) {
        return damaged("the index of " + std::to_string(h.capacity) + " slots ends at " +
                       std::to_string(dataStart) + ", past the end of the file (" +
                       std::to_string(size) + " bytes)");
    }
    const std::int64_t dataSize = size - dataStart;
    std::vector<unsigned char> block(static_cast<std::size_t>(kBlockEntries) * kLibFileEntrySize);
    std::string previous;
    for (std::int32_t first = 0; first < h.count; first += kBlockEntries) {
        const std::int32_t n = std::min(kBlockEntries, h.count - first);
        if (LibFileResult rc = readDirect(*s, libFileSlotOffset(first), block.data(),
                                          std::int64_t{n} * kLibFileEntrySize)) {
            releaseHeader(*s);
            return rc;
        }
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t slot = first + i;
            const LibFileEntry e = decodeEntry(block.data() + std::size_t(i) * kLibFileEntrySize);
            const std::string_view key = e.keyView();
            const std::string where = "slot " + std::to_string(slot) + ": ";
            if (key.empty()) {
                return damaged(where + "empty key");
            }
            if (key.size() > static_cast<std::size_t>(kLibFileMaxKey)) {
                return damaged(where + "key longer than " + std::to_string(kLibFileMaxKey) +
                               " bytes");
            }
            if (slot > 0 && compareKeys(previous.c_str(), e.key) >= 0) {
                return damaged(where + "key \"" + std::string(key) + "\" does not follow \"" +
                               previous + "\"");
            }
            if (e.dataLength < 0 || e.dataOffset < 0 ||
                std::int64_t{e.dataOffset} + e.dataLength > dataSize) {
                return damaged(where + "body of \"" + std::string(key) + "\" (" +
                               std::to_string(e.dataLength) + " bytes at data offset " +
                               std::to_string(e.dataOffset) + ") is not inside the file");
            }
            previous.assign(key);
        }
    }
    return releaseHeader(*s);
}

LibFileResult LibFileFind(int handle, LibFileEntry& entry) {
    HandleSlot* s = openSlot(handle);
    if (!s) {
        entry.position = -1;
        return LF_SEEK_FAILED;
    }
    if (s->batch.active) {
        LibFileResult rc = findInBatch(*s, entry);
        if (rc != LF_OK) {
            entry.position = -1;
        }
        return rc;
    }
    LibFileHeader h;
    if (LibFileResult rc = readHeaderLocked(*s, h)) {
        entry.position = -1;
        return rc;
    }
    SearchResult r;
    LibFileResult rc = search(*s, h, entry.key, r);
    if (rc == LF_OK && !r.found) {
        rc = LF_NOT_FOUND;
    }
    if (rc == LF_OK && !toAbsolute(r.entry, h.capacity)) {
        rc = LF_READ_FAILED;
    }
    if (rc == LF_OK) {
        entry = r.entry;
    } else {
        entry.position = -1;
    }
    return finishUnchanged(*s, rc);
}

namespace {

// The start of every index-changing operation: an open, writable handle and its header read
// under the header lock (held on success only).
LibFileResult beginIndexChange(int handle, HandleSlot*& s, LibFileHeader& h) {
    s = openSlot(handle);
    if (!s) {
        return LF_SEEK_FAILED;
    }
    if (s->readOnly) {
        return LF_READ_ONLY;
    }
    if (LibFileResult rc = settleBatch(*s)) {
        return rc;
    }
    return readHeaderLocked(*s, h);
}

}  // namespace

LibFileResult LibFileInsert(int handle, LibFileEntry& entry) {
    HandleSlot* s = nullptr;
    LibFileHeader h;
    if (LibFileResult rc = beginIndexChange(handle, s, h)) {
        return rc;
    }
    if (!keyStorable(entry) || entry.dataLength < 0) {
        return finishUnchanged(*s, LF_BAD_KEY);
    }
    char key[kLibFileKeyField];
    std::memcpy(key, entry.key, sizeof key);
    SearchResult r;
    if (LibFileResult rc = search(*s, h, key, r)) {
        return finishUnchanged(*s, rc);
    }
    if (r.found) {
        return finishUnchanged(*s, LF_DUPLICATE);
    }
    const std::int32_t pos = r.slot;
    entry.position = pos;

    bool changed = false;
    LibFileResult rc = LF_OK;
    if (h.count >= h.capacity) {
        rc = growIndex(*s, h, changed);
    }
    std::int64_t bodyAt = 0;  // relative to the data area
    if (rc == LF_OK && entry.dataLength > 0) {
        std::int64_t oldEnd = 0;
        const std::int64_t dataStart = libFileDataStart(h.capacity);
        rc = extend(*s, entry.dataLength, dataStart, oldEnd);
        bodyAt = oldEnd - dataStart;
    }
    if (rc == LF_OK) {
        entry.dataOffset = static_cast<std::int32_t>(bodyAt);
        changed = true;
        rc = moveBytes(*s, libFileSlotOffset(pos), libFileSlotOffset(h.count), kLibFileEntrySize);
    }
    if (rc == LF_OK) {
        h.count += 1;
        zeroKeyTail(entry);
        entry.stamp = plusWrap(h.generation, 1);
        unsigned char raw[kLibFileEntrySize];
        encodeEntry(entry, raw);
        rc = writeBytes(*s, libFileSlotOffset(pos), raw, sizeof raw);
    }
    if (rc == LF_OK) {
        toAbsolute(entry, h.capacity);  // fits: the body lies inside the file
        rc = lockRange(*s, entry.dataOffset, entry.dataLength);
    }
    if (!changed) {
        return finishUnchanged(*s, rc);
    }
    return finishChanged(*s, h, rc);
}

LibFileResult LibFileDelete(int handle, LibFileEntry& entry) {
    HandleSlot* s = nullptr;
    LibFileHeader h;
    if (LibFileResult rc = beginIndexChange(handle, s, h)) {
        return rc;
    }
    SearchResult r;
    LibFileResult rc = search(*s, h, entry.key, r);
    if (rc == LF_OK && !r.found) {
        rc = LF_NOT_FOUND;
    }
    if (rc != LF_OK) {
        return finishUnchanged(*s, rc);
    }
    entry = r.entry;
    toAbsolute(entry, h.capacity);  // as every entry handed back; left relative if it cannot be
    rc = moveBytes(*s, libFileSlotOffset(r.slot + 1), libFileSlotOffset(h.count),
                   -kLibFileEntrySize);
    if (rc == LF_OK) {
        h.deadBytes = plusWrap(h.deadBytes, r.entry.dataLength);
        h.count -= 1;
    }
    // A move that failed half-way has changed the index as well: readers must see a new
    // generation either way.
    return finishChanged(*s, h, rc);
}

LibFileResult LibFileReplace(int handle, LibFileEntry& entry) {
    HandleSlot* s = nullptr;
    LibFileHeader h;
    if (LibFileResult rc = beginIndexChange(handle, s, h)) {
        return rc;
    }
    if (entry.dataLength < 0) {
        return finishUnchanged(*s, LF_BAD_KEY);
    }
    char key[kLibFileKeyField];
    std::memcpy(key, entry.key, sizeof key);
    SearchResult r;
    LibFileResult rc = search(*s, h, key, r);
    if (rc == LF_OK && !r.found) {
        rc = LF_NOT_FOUND;
    }
    if (rc != LF_OK) {
        return finishUnchanged(*s, rc);
    }
    const std::int64_t growth = std::int64_t{entry.dataLength} - r.entry.dataLength;
    entry.position = r.slot;
    if (growth > 0) {
        std::int64_t oldEnd = 0;
        const std::int64_t dataStart = libFileDataStart(h.capacity);
        if (LibFileResult rc2 = extend(*s, entry.dataLength, dataStart, oldEnd)) {
            return finishUnchanged(*s, rc2);
        }
        entry.dataOffset = static_cast<std::int32_t>(oldEnd - dataStart);
    } else {
        entry.dataOffset = r.entry.dataOffset;
    }
    zeroKeyTail(entry);
    entry.stamp = plusWrap(h.generation, 1);
    unsigned char raw[kLibFileEntrySize];
    encodeEntry(entry, raw);
    rc = writeBytes(*s, libFileSlotOffset(r.slot), raw, sizeof raw);
    if (rc == LF_OK) {
        if (!toAbsolute(entry, h.capacity)) {
            rc = LF_READ_FAILED;
        } else {
            rc = lockRange(*s, entry.dataOffset, entry.dataLength);
        }
    }
    if (rc == LF_OK && growth < 0) {
        h.deadBytes = plusWrap(h.deadBytes, -growth);
    }
    return finishChanged(*s, h, rc);
}

LibFileResult LibFileReadData(int handle, const LibFileEntry& entry, std::int64_t offset,
                              std::int64_t length, void* buffer) {
    HandleSlot* s = openSlot(handle);
    if (!s) {
        return LF_SEEK_FAILED;
    }
    if (!QV_REQUIRE(length >= 0 && (length == 0 || buffer != nullptr))) {
        return LF_READ_FAILED;
    }
    const std::int64_t pos = entry.dataOffset + offset;
    if (pos < 0) {
        return LF_SEEK_FAILED;
    }
    // A body the batch still holds is read from the file once it is there.
    Batch& b = s->batch;
    if (!b.tail.empty() && pos + length > b.tailStart) {
        if (LibFileResult rc = flushTail(*s, b)) {
            return rc;
        }
    }
    return readBytes(*s, pos, buffer, length);
}

LibFileResult LibFileWriteData(int handle, const LibFileEntry& entry, std::int64_t offset,
                               std::int64_t length, const void* buffer) {
    HandleSlot* s = openSlot(handle);
    if (!s) {
        return LF_SEEK_FAILED;
    }
    if (!QV_REQUIRE(length >= 0 && (length == 0 || buffer != nullptr))) {
        return LF_WRITE_FAILED;
    }
    const std::int64_t pos = entry.dataOffset + offset;
    if (pos < 0) {
        return LF_SEEK_FAILED;
    }
    Batch& b = s->batch;
    if (!b.tail.empty() && pos + length > b.tailStart) {
        // A body of the batch goes into the space the batch holds; anything else reaching
        // into that space finds it in the file first.
        const std::int64_t tailEnd = b.tailStart + static_cast<std::int64_t>(b.tail.size());
        if (pos >= b.tailStart && pos + length <= tailEnd) {
            std::memcpy(b.tail.data() + (pos - b.tailStart), buffer,
                        static_cast<std::size_t>(length));
            return LF_OK;
        }
        if (LibFileResult rc = flushTail(*s, b)) {
            return rc;
        }
    }
    return writeBytes(*s, pos, buffer, length);
}

LibFileResult LibFileUnlockRecord(int handle, const LibFileEntry& entry) {
    HandleSlot* s = openSlot(handle);
    if (!s) {
        return LF_LOCK_FAILED;
    }
    return unlockRange(*s, entry.dataOffset, entry.dataLength);
}

LibFileResult LibFileBatchInsert(int handle, LibFileEntry& entry) {
    HandleSlot* s = openSlot(handle);
    if (!s) {
        return LF_SEEK_FAILED;
    }
    if (s->readOnly) {
        return LF_READ_ONLY;
    }
    if (LibFileResult rc = startBatch(*s)) {
        return rc;
    }
    Batch& b = s->batch;
    if (!keyStorable(entry) || entry.dataLength < 0) {
        return LF_BAD_KEY;
    }
    char key[kLibFileKeyField];
    std::memcpy(key, entry.key, sizeof key);
    BatchIndex::Lookup pending = b.pending.find(key);
    if (pending.item != nullptr) {
        return LF_DUPLICATE;
    }
    SearchResult r;
    if (LibFileResult rc = searchIndex(*s, b, key, r)) {
        return rc;
    }
    if (r.found) {
        return LF_DUPLICATE;
    }
    entry.position = r.slot + pending.less;

    const std::int64_t dataStart = libFileDataStart(b.header.capacity);
    if (b.tailStart < 0 &&
        (entry.dataLength > 0 || b.header.count + b.pending.size() >= b.capacity)) {
        std::int64_t end = 0;
        if (!s->file->seekEnd(end)) {
            return LF_SEEK_FAILED;
        }
        if (end < dataStart) {
            return LF_READ_FAILED;  // the file is shorter than its own index
        }
        b.tailStart = end;
    }
    if (b.header.count + b.pending.size() >= b.capacity) {
        // Where the inserts one by one would grow the index; the commit grows it in the file.
        if (b.capacity >= kLibFileMaxCapacity) {
            return LF_INDEX_FULL;
        }
        b.lastGrowthFrom = b.capacity;
        b.lastGrowthBy = growthOf(b.capacity);
        b.lastGrowthData = b.tailStart + static_cast<std::int64_t>(b.tail.size()) - dataStart;
        b.capacity += b.lastGrowthBy;
    }
    std::int64_t bodyAt = 0;  // relative to the data area
    if (entry.dataLength > 0) {
        if (b.tail.size() >= kTailFlush) {
            if (LibFileResult rc = flushTail(*s, b)) {
                return rc;
            }
        }
        const std::int64_t at = b.tailStart + static_cast<std::int64_t>(b.tail.size());
        if (at + entry.dataLength > kMaxFileOffset) {
            return LF_FILL_FAILED;  // offsets in the file are 32-bit
        }
        b.tail.resize(b.tail.size() + static_cast<std::size_t>(entry.dataLength));
        bodyAt = at - dataStart;
    }
    entry.dataOffset = static_cast<std::int32_t>(bodyAt);
    zeroKeyTail(entry);
    entry.stamp = plusWrap(b.header.generation, 1);
    BatchIndex::Item item;
    encodeEntry(entry, item.raw);
    item.fileSlot = r.slot;
    b.pending.insert(item);
    toAbsolute(entry, b.header.capacity);  // fits: the body lies inside the file
    return lockRange(*s, entry.dataOffset, entry.dataLength);
}

LibFileResult LibFileCommitBatch(int handle, LibFileBatchOutcome* outcome) {
    LibFileBatchOutcome local = LibFileBatchOutcome::Stored;
    LibFileBatchOutcome& out = outcome ? *outcome : local;
    out = LibFileBatchOutcome::Stored;
    HandleSlot* s = openSlot(handle);
    if (!s) {
        return LF_SEEK_FAILED;
    }
    return commitBatch(*s, out);
}

int LibFileBatchSize(int handle) {
    if (handle < 0 || handle >= kLibFileHandles || !engine().slots[handle].file) {
        return -1;
    }
    const Batch& b = engine().slots[handle].batch;
    return b.active ? b.pending.size() : -1;
}

bool LibFileBatchDue(int handle) {
    if (handle < 0 || handle >= kLibFileHandles || !engine().slots[handle].file) {
        return false;
    }
    const HandleSlot& s = engine().slots[handle];
    return s.shared && s.batch.active && Clock::now() - s.batch.lockedAt >= engine().batchHold;
}

void LibFileSetBatchTimes(std::chrono::milliseconds hold, std::chrono::milliseconds turn) {
    engine().batchHold = hold;
    engine().batchTurn = turn;
}

void LibFileSetLockWait(const platform::LockWait& wait) {
    engine().lockWait = wait;
}

EngineFileOpener LibFileSetOpener(EngineFileOpener opener) {
    EngineFileOpener previous = std::move(engine().opener);
    engine().opener = opener ? std::move(opener) : EngineFileOpener(openPosixEngineFile);
    return previous;
}

void LibFileSetReopenAfterExtend(bool on) {
    engine().reopenAfterExtend = on;
}

int LibFileCachePages(int handle) {
    if (handle < 0 || handle >= kLibFileHandles || !engine().slots[handle].file) {
        return -1;
    }
    return engine().slots[handle].cache.pageCount();
}

}  // namespace qv::sectionfile
