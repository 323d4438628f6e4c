/*
 * Writes one input to a scratch file, reads it as an image, then puts the engine through the same
 * file and compares the two. The image decides how strict the comparison is: a file that passes
 * the check must give exact answers, while a damaged one need only give known result codes. Finds
 * and reads come first, against the untouched file; the changes follow, and after the close the
 * file is read as an image again. The scratch file, cache buffer and assert reports live in one
 * state object shared by successive inputs, and the engine is initialized again after each input.
 */
#include "SectionFileInput.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "ScratchFile.h"
#include "SectionFileCheck.h"
#include "SectionFileImage.h"
#include "platform/Assert.h"
#include "sectionfile/LibFile.h"

namespace qv::fuzz {
namespace {

using namespace qv::sectionfile;

// Bounds on the work of one input.
constexpr std::int32_t kMaxFinds = 64;
constexpr int kCachePages = 3;

struct State {
    ScratchFile file{"sectionfile", "input.pt3"};
    // With three pages this is 24 + 3 * 4104 = 12336 bytes, and that size is what LibFileOpen is
    // told. The buffer lives here, not in the Runner, so it outlasts any handle a failed run
    // leaves open.
    std::vector<unsigned char> cache = std::vector<unsigned char>(24 + kCachePages * (4096 + 8));
    std::vector<std::string> reports;  // precondition reports of the engine
    // The hook that was set before the first input, put back by finishSectionFileFuzz.
    platform::AssertHook previousHook;
};

std::unique_ptr<State> gState;

// Relies on the result codes forming one unbroken range; a code added outside it would be reported
// as a failure.
bool isResult(int rc) {
    return rc >= LF_OK && rc <= LF_CACHE_IN_USE;
}

// What `qvlib check` and `qvlib list` see.
struct Image {
    bool loaded = false;
    std::string problem;  // of the check; empty when it says "ok"
    LibFileHeader header;
    std::vector<LibFileEntry> entries;  // only when the index lies inside the file
    std::vector<std::string> bodies;    // only for a file that passes the check
};

// A file that cannot be loaded comes back with loaded false and an empty problem, which alone
// would look like a sound file, so the caller must test loaded first.
Image readImage(const std::string& path) {
    Image result;
    tools::SectionFileImage image;
    std::ostringstream err;
    if (!tools::loadSectionFile(path, image, err)) {
        return result;
    }
    result.loaded = true;
    result.problem = tools::sectionFileProblem(image);
    result.header = image.header;
    // Entries are gathered even when the check found a problem, so that the finds also run on
    // damaged files.
    if (image.indexFits()) {
        for (std::int32_t slot = 0; slot < image.header.count; ++slot) {
            result.entries.push_back(image.entry(slot));
        }
    }
    // Offsets and lengths are used for cutting only once the check has passed; substr throws when
    // the start lies beyond the end. Bodies are added in entry order, so bodies[i] belongs to
    // entries[i].
    if (result.problem.empty()) {
        const std::int64_t dataStart = libFileDataStart(image.header.capacity);
        for (const LibFileEntry& e : result.entries) {
            result.bodies.push_back(
                image.bytes.substr(static_cast<std::size_t>(dataStart + e.dataOffset),
                                   static_cast<std::size_t>(e.dataLength)));
        }
    }
    return result;
}

// Position, data offset and stamp are left out: findListed tests them separately, and after
// changes the bodies are compared by content. The whole key array counts, including bytes behind a
// terminator.
bool sameStoredFields(const LibFileEntry& a, const LibFileEntry& b) {
    return a.dataLength == b.dataLength && a.reserved == b.reserved &&
           std::memcmp(a.key, b.key, sizeof a.key) == 0 && a.byte61 == b.byte61 &&
           a.flags == b.flags && a.byte63 == b.byte63;
}

// Looks at the entries one by one, because the index of a damaged file need not be in order.
bool listed(const std::vector<LibFileEntry>& entries, std::string_view key) {
    for (const LibFileEntry& e : entries) {
        if (e.keyView() == key) {
            return true;
        }
    }
    return false;
}

// A storable key that the listing does not hold: right behind the first listed key where
// that is one, so that the index moves, else one near the end.
std::string freshKey(const std::vector<LibFileEntry>& entries) {
    // A first key "ABC" gives "ABC!", unless that is too long or already listed.
    if (!entries.empty()) {
        std::string key = std::string(entries.front().keyView()) + "!";
        if (key.size() <= static_cast<std::size_t>(kLibFileMaxKey) && !listed(entries, key)) {
            return key;
        }
    }
    // Ends without a bound of its own: each number gives a different key, so n entries can rule
    // out at most n of them.
    for (int n = 0;; ++n) {
        std::string key = "~qvfuzz" + std::to_string(n);
        if (!listed(entries, key)) {
            return key;
        }
    }
}

// The run of one input: image_ holds the expected answers, and problems go into the caller's
// SectionFileRun, which must outlive the Runner.
class Runner {
  public:
    Runner(const std::uint8_t* data, std::size_t size, SectionFileRun& run)
        : data_(data), size_(size), run_(run) {}

    void go();

  private:
    // Keeps the first problem, since later ones may only follow from it, and returns false so that
    // a check can return its result directly.
    bool fail(const std::string& what) {
        if (run_.problem.empty()) {
            run_.problem = what;
        }
        return false;
    }
    // A result must be an engine code; on a file that passes the check, the one expected.
    bool expect(const char* op, int rc, int wanted) {
        // LF_NOT_FOUND where LF_OK is wanted fails on a sound file but passes on a damaged one.
        // True therefore does not mean that the call succeeded, and callers still test rc before
        // using what it gave.
        if (!isResult(rc)) {
            return fail(std::string(op) + " gives " + std::to_string(rc));
        }
        if (image_.problem.empty() && rc != wanted) {
            return fail(std::string(op) + " on a sound file gives " + LibFileResultName(rc) +
                        ", not " + LibFileResultName(wanted));
        }
        return true;
    }
    void findListed();
    void findAbsent();
    void change();

    const std::uint8_t* data_;
    std::size_t size_;
    SectionFileRun& run_;
    Image image_;
    int handle_ = -1;
    bool readOnly_ = false;
    // The header as the engine read it before any change; the stamp, offset and generation checks
    // are measured against it.
    LibFileHeader header_;
};

void Runner::go() {
    const std::string& path = gState->file.path();
    image_ = readImage(path);
    if (!image_.loaded) {
        // Failing to load is acceptable only for an input shorter than a header.
        if (size_ >= static_cast<std::size_t>(kLibFileHeaderSize)) {
            fail("qvlib cannot load a readable file of a whole header");
        }
        // A non-empty problem makes expect accept any engine code and keeps the run from counting
        // as valid.
        image_.problem = "not loaded";
    }
    run_.valid = image_.problem.empty();
    // Later code uses a slot to index both entries and bodies, so a sound file must have an entry
    // for every slot the header counts.
    if (run_.valid && image_.entries.size() != static_cast<std::size_t>(image_.header.count)) {
        fail("a sound file whose index qvlib list cannot show");
        return;
    }

    // The header's reserved bytes, which the engine never reads, choose how to open.
    const unsigned mode = size_ > 2 ? data_[2] : 0;
    // The three low bits act independently: a third byte of 6 opens unshared, with the cache and
    // read-only. Inputs of fewer than three bytes use mode 0.
    const int shared = mode & 1;
    const bool cached = (mode & 2) != 0;
    int readOnly = (mode & 4) != 0 ? 1 : 0;
    int rc = LibFileOpen(path, shared, cached ? static_cast<std::int64_t>(gState->cache.size()) : 0,
                         cached ? gState->cache.data() : nullptr, readOnly, handle_);
    if (!expect("LibFileOpen", rc, LF_OK)) {
        return;
    }
    // Reached only for a damaged file, which the engine may refuse, provided handle_ keeps its -1.
    if (rc != LF_OK) {
        if (handle_ != -1) {
            fail("a failed open hands out a handle");
        }
        return;
    }
    readOnly_ = readOnly != 0;

    rc = LibFileReadHeader(handle_, header_);
    if (!expect("LibFileReadHeader", rc, LF_OK)) {
        return;
    }
    // Without a loaded image there is nothing to compare with, so the fields are skipped then.
    const LibFileHeader& h = image_.header;
    if (rc == LF_OK && image_.loaded &&
        (header_.version != h.version || header_.reserved1 != h.reserved1 ||
         header_.capacity != h.capacity || header_.count != h.count ||
         header_.deadBytes != h.deadBytes || header_.generation != h.generation ||
         header_.reserved2 != h.reserved2)) {
        fail("LibFileReadHeader differs from the file's header");
        return;
    }
    // The finds must come before change(), because they compare positions, offsets and stamps with
    // the image of the untouched file.
    findListed();
    findAbsent();
    if (run_.problem.empty() && !readOnly_) {
        change();
    }
    // Closed before the file is read again as an image. The earlier returns after a successful
    // open leave the handle open; the LibFileInit that ends each input frees it.
    rc = LibFileClose(handle_);
    if (!expect("LibFileClose", rc, LF_OK) || rc != LF_OK) {
        return;
    }
    handle_ = -1;
    if (run_.problem.empty() && run_.valid && run_.changed) {
        // The engine's changes leave a sound file with the same entries and bodies.
        Image after = readImage(path);
        if (!after.problem.empty()) {
            fail("after an insert, a replace and a delete the check says: " + after.problem);
            return;
        }
        // The sizes are compared first, and the loop stops at the first difference, so no index
        // runs past the shorter list.
        bool same = after.entries.size() == image_.entries.size() && after.bodies == image_.bodies;
        for (std::size_t i = 0; same && i < after.entries.size(); ++i) {
            same = sameStoredFields(after.entries[i], image_.entries[i]);
        }
        if (!same) {
            fail("an insert, a replace and a delete change the other entries or their bodies");
        }
    }
}

void Runner::findListed() {
    // At most kMaxFinds entries are tried, so a large index does not make one input slow.
    const std::int32_t n =
        std::min<std::int32_t>(static_cast<std::int32_t>(image_.entries.size()), kMaxFinds);
    std::vector<unsigned char> body;
    for (std::int32_t slot = 0; slot < n && run_.problem.empty(); ++slot) {
        const LibFileEntry& listed = image_.entries[static_cast<std::size_t>(slot)];
        LibFileEntry e;
        std::memcpy(e.key, listed.key, sizeof e.key);  // as stored, terminated or not
        int rc = LibFileFind(handle_, e);
        if (!expect("LibFileFind of a listed key", rc, LF_OK)) {
            return;
        }
        if (rc != LF_OK) {
            if (e.position != -1) {
                fail("a failed find leaves a position");
            }
            continue;
        }
        // On a sound file the key must lead back to its own slot, and the stamp must equal the
        // generation read after the open.
        if (image_.problem.empty()) {
            // The entry as the image shows it, with the offset made absolute.
            if (e.position != slot || !sameStoredFields(e, listed) ||
                e.dataOffset != listed.dataOffset + libFileDataStart(header_.capacity) ||
                e.stamp != header_.generation) {
                fail("LibFileFind of \"" + std::string(listed.keyView()) +
                     "\" gives another entry than slot " + std::to_string(slot));
                return;
            }
            ++run_.found;
        }
        // The body, where it could lie inside the file at all.
        if (e.dataLength < 0 || static_cast<std::size_t>(e.dataLength) > size_) {
            continue;
        }
        body.assign(static_cast<std::size_t>(e.dataLength), 0);
        rc = LibFileReadData(handle_, e, 0, e.dataLength, body.data());
        if (!expect("LibFileReadData", rc, LF_OK)) {
            return;
        }
        // The problem test must stay first: bodies is empty for a file that fails the check, and
        // indexing it would run out of bounds.
        if (image_.problem.empty() && std::string(body.begin(), body.end()) !=
                                          image_.bodies[static_cast<std::size_t>(slot)]) {
            fail("the body of \"" + std::string(listed.keyView()) + "\" reads otherwise");
            return;
        }
    }
}

void Runner::findAbsent() {
    // Besides an unused key, these are the empty key and keys of very low and very high bytes. The
    // input may list one of them, and setKey may refuse one; both cases are skipped below.
    const std::vector<std::string> keys = {"", "\x01", "\xff\xff\xff", freshKey(image_.entries)};
    for (const std::string& key : keys) {
        LibFileEntry e;
        if (listed(image_.entries, key) || !e.setKey(key)) {
            continue;
        }
        int rc = LibFileFind(handle_, e);
        if (!expect("LibFileFind of an absent key", rc, LF_NOT_FOUND)) {
            return;
        }
        // On a damaged file the find may succeed even here, so the position is tested only after a
        // failure.
        if (rc != LF_OK && e.position != -1) {
            fail("a failed find leaves a position");
            return;
        }
    }
}

// Insert, replace and delete a key of our own, as the item store does.
void Runner::change() {
    LibFileEntry e;
    e.setKey(freshKey(image_.entries));
    e.dataLength = 8;
    e.flags = 0x5a;
    // A full index must refuse the insert with LF_INDEX_FULL; the run then ends here with changed
    // still false, and the comparison after the close is skipped.
    const bool full = header_.count >= kLibFileMaxCapacity;
    int rc = LibFileInsert(handle_, e);
    if (!expect("LibFileInsert", rc, full ? LF_INDEX_FULL : LF_OK) || rc != LF_OK) {
        return;
    }
    const unsigned char first[8] = {'f', 'i', 'r', 's', 't', 0, 0, 1};
    rc = LibFileWriteData(handle_, e, 0, sizeof first, first);
    // Unlocked before the result of the write is looked at, so a failed write does not skip the
    // unlock.
    int unlocked = LibFileUnlockRecord(handle_, e);
    if (!expect("LibFileWriteData", rc, LF_OK) || !expect("LibFileUnlockRecord", unlocked, LF_OK)) {
        return;
    }
    e.dataLength = 16;  // grows: the body moves to the end of the file
    rc = LibFileReplace(handle_, e);
    if (!expect("LibFileReplace", rc, LF_OK) || rc != LF_OK) {
        return;
    }
    // The ten bytes not listed are zero, and the comparison below covers all 16.
    const unsigned char second[16] = {'s', 'e', 'c', 'o', 'n', 'd'};
    rc = LibFileWriteData(handle_, e, 0, sizeof second, second);
    unlocked = LibFileUnlockRecord(handle_, e);
    if (!expect("LibFileWriteData", rc, LF_OK) || !expect("LibFileUnlockRecord", unlocked, LF_OK)) {
        return;
    }
    // A new entry holding only the key, so that the length and place of the body come from the
    // engine's find and not from e.
    LibFileEntry found;
    found.setKey(e.keyView());
    rc = LibFileFind(handle_, found);
    if (!expect("LibFileFind of the inserted key", rc, LF_OK)) {
        return;
    }
    if (rc == LF_OK) {
        unsigned char back[16] = {};
        rc = LibFileReadData(handle_, found, 0, sizeof back, back);
        if (!expect("LibFileReadData", rc, LF_OK)) {
            return;
        }
        if (image_.problem.empty() && std::memcmp(back, second, sizeof back) != 0) {
            fail("the replaced body reads otherwise");
            return;
        }
    }
    LibFileEntry gone;
    gone.setKey(e.keyView());
    rc = LibFileDelete(handle_, gone);
    if (!expect("LibFileDelete", rc, LF_OK) || rc != LF_OK) {
        return;
    }
    // Set only after all three changes succeeded; go() then expects the file to hold its former
    // entries and bodies.
    run_.changed = true;
    // Insert, replace and delete each raise the generation by one. The sum is made unsigned
    // because it may wrap: 2147483647 becomes -2147483646, where signed addition would be
    // undefined.
    if (image_.problem.empty()) {
        LibFileHeader h;
        if (LibFileReadHeader(handle_, h) != LF_OK ||
            h.generation !=
                static_cast<std::int32_t>(static_cast<std::uint32_t>(header_.generation) + 3) ||
            h.count != header_.count) {
            fail("three changes do not leave the count as it was and the generation 3 higher");
        }
    }
}

}  // namespace

SectionFileRun sectionFileFuzzInput(const std::uint8_t* data, std::size_t size) {
    if (!gState) {
        gState = std::make_unique<State>();
        LibFileInit();
        // Nothing else holds the file: a lock that is not granted at once never will be.
        LibFileSetLockWait(platform::LockWait{1, std::chrono::milliseconds(1)});
        // The hook writes into gState, so it must be taken out before gState is destroyed.
        gState->previousHook = platform::setAssertHook(
            [](const std::string& line) { gState->reports.push_back(line); });
    }
    SectionFileRun run;
    // Cleared for each input, so that a report is blamed on the input that caused it.
    gState->reports.clear();
    if (!gState->file.write(data, size)) {
        run.problem = "cannot write the scratch file";
        return run;
    }
    Runner runner(data, size, run);
    runner.go();
    // A precondition report fails the run even for a damaged file, but a problem the Runner found
    // is kept in preference to it.
    if (run.problem.empty() && !gState->reports.empty()) {
        run.problem = "the engine reports a broken precondition: " + gState->reports.front();
    }
    // Whatever happened, the next input starts with every handle free.
    LibFileInit();
    return run;
}

void finishSectionFileFuzz() {
    if (!gState) {
        return;
    }
    // The order matters: handles are freed while the cache buffer still exists, and the old hook
    // is back before the state that the current one uses goes away.
    LibFileInit();
    platform::setAssertHook(gState->previousHook);
    gState.reset();
}

}  // namespace qv::fuzz
