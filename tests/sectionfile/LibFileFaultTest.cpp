// Failures injected at every point of each operation, and what the file looks like afterwards.

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileLock.h"
#include "sectionfile/EngineTestSupport.h"
#include "sectionfile/FaultyEngineFile.h"

namespace qv::sectionfile::test {
namespace {

using qv::test::readFile;
using qv::test::writeFile;

// Start of the bodies in a file of capacity 256: 24 + 16384 = 16408. Faults filtered to this
// position or beyond leave the header and the index alone and hit body reads or record locks.
constexpr std::int64_t kDataStart256 = 24 + 64 * 256;

// One engine call to be run on a handle that is already open. The run function returns that call's
// own result, so an injected fault can be matched with the code it produced.
struct Operation {
    const char* name;
    int entries;  // of the built file (capacity 256): 256 makes an insert grow the index
    bool changesFile;
    std::function<LibFileResult(int h)> run;
};

// K00010 is slot 5 and has a body of 6 bytes; K00011 goes in front of slot 6.
const std::vector<Operation>& operations() {
    // Other tests pick operations by index, so the order matters: Survival::op, the choice between
    // K00011 and K00010 in WhatSurvivesEachFailure, and the Range of the sweep all depend on it.
    // Add new ones at the end and widen the Range.
    static const std::vector<Operation> ops = {
        {"find", 20, false,
         [](int h) {
             LibFileEntry e = entryFor(keyNumber(10));
             return LibFileFind(h, e);
         }},
        {"header", 20, false,
         [](int h) {
             LibFileHeader hd;
             return LibFileReadHeader(h, hd);
         }},
        {"insert", 20, true,
         [](int h) {
             // A body of 50 bytes differs in size from the 24-byte header and the 64-byte entry,
             // which lets a size filter single out the write that fills the body.
             LibFileEntry e = entryFor(keyNumber(11), 50);
             return LibFileInsert(h, e);
         }},
        {"insertGrowing", 256, true,
         [](int h) {
             // All 256 slots are taken, so the index has to grow and the bodies behind it have to
             // move before this entry fits.
             LibFileEntry e = entryFor(keyNumber(11), 50);
             return LibFileInsert(h, e);
         }},
        {"delete", 20, true,
         [](int h) {
             LibFileEntry e = entryFor(keyNumber(10));
             return LibFileDelete(h, e);
         }},
        {"replaceLonger", 20, true,
         [](int h) {
             // 500 bytes cannot fit in the old 6, so this replace needs new space; the 2 bytes of
             // the next operation do fit.
             LibFileEntry e = entryFor(keyNumber(10), 500);
             return LibFileReplace(h, e);
         }},
        {"replaceShorter", 20, true,
         [](int h) {
             LibFileEntry e = entryFor(keyNumber(10), 2);
             return LibFileReplace(h, e);
         }},
    };
    return ops;
}

// The values index the name table in sweepName, so both must keep the same order.
enum class Mode { Shared, SharedCached, ExclusiveCached };

// Keys come out in index order, so comparing two results also catches entries that changed places.
std::vector<std::string> keysOf(const ParsedFile& f) {
    std::vector<std::string> keys;
    for (const ParsedEntry& e : f.entries) {
        keys.push_back(e.key);
    }
    return keys;
}

class FaultTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        LibFileSetOpener(ctl.opener());
    }

    int openIn(Mode mode) {
        bool cached = mode != Mode::Shared;
        // The second argument is 0 for an exclusive open and 1 for a shared one. Cached modes all
        // use the fixture's single buffer, so a test should hold only one cached handle at a time.
        return open(path, mode == Mode::ExclusiveCached ? 0 : 1, cached ? cache.data() : nullptr,
                    cached ? static_cast<std::int64_t>(cache.size()) : 0);
    }

    // Whether another open of the file can take the header lock now.
    bool headerLockFree() {
        // Opening the file directly goes round the fault controller, so this probe neither trips
        // an armed fault nor counts towards one. Closing the descriptor gives up the lock if it
        // was obtained.
        int fd = ::open(path.c_str(), O_RDWR);
        bool free = platform::tryLockRange(fd, 0, 24) == platform::LockResult::Locked;
        ::close(fd);
        return free;
    }

    FaultController ctl;
    std::vector<unsigned char> cache = std::vector<unsigned char>(10240);
};

// The parameter pairs an index into operations() with the way the file is opened.
class FaultSweep : public FaultTest, public ::testing::WithParamInterface<std::tuple<int, Mode>> {};

// For every kind of failure and every call it can hit: a result code, the header lock free,
// the generation raised by at most one, and an index that changed only under a new
// generation (or when the failure hit the header write itself).
TEST_P(FaultSweep, EveryFailurePointLeavesADefinedFile) {
    const Operation& op = operations()[std::get<0>(GetParam())];
    const Mode mode = std::get<1>(GetParam());
    const std::string base = builtFile(op.entries, 256, 50);
    const ParsedFile before = parseSectionFile(base);
    struct Kind {
        FaultOp op;
        bool shortTransfer;
    } kinds[] = {{FaultOp::Seek, false}, {FaultOp::SeekEnd, false}, {FaultOp::Read, false},
                 {FaultOp::Read, true},  {FaultOp::Write, false},   {FaultOp::Write, true},
                 {FaultOp::Lock, false}, {FaultOp::Unlock, false}};
    int failures = 0;
    for (const Kind& kind : kinds) {
        // There is no upper bound because the number of calls is not known beforehand. If an
        // operation makes three writes, nth 1 to 3 each fail one of them, and nth 4 never fires,
        // which ends the loop with a normal LF_OK run.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(::testing::Message()
                         << op.name << " fault " << static_cast<int>(kind.op)
                         << (kind.shortTransfer ? " short" : "") << " #" << nth);
            LibFileInit();
            // Each round starts from the same bytes, so damage left by one failure cannot affect
            // the next.
            writeFile(path, base);
            int h = openIn(mode);
            // Arming after the open and disarming right after the call means that only the
            // operation's own file calls are counted and failed, not those of the open, the close
            // or the checks.
            ctl.arm(FaultPlan(kind.op, nth, kind.shortTransfer));
            LibFileResult rc = op.run(h);
            ctl.disarm();
            if (!ctl.fired) {
                EXPECT_EQ(rc, LF_OK);
                break;
            }
            ++failures;
            if (rc == LF_OK) {
                // A cache page read short is taken as the end of the file; the operation
                // only fails when it needs the bytes that are missing.
                EXPECT_TRUE(kind.op == FaultOp::Read && kind.shortTransfer && mode != Mode::Shared);
            }
            // When the unlock itself fails the header lock may still be held, so only the result
            // code is checked for that kind.
            if (kind.op != FaultOp::Unlock) {
                EXPECT_TRUE(headerLockFree());
            } else {
                EXPECT_EQ(rc, LF_LOCK_FAILED);
            }
            ASSERT_EQ(LibFileClose(h), LF_OK);

            std::string bytes = readFile(path);
            // An operation that only reads must leave the file identical byte for byte, whatever
            // failed.
            if (!op.changesFile) {
                EXPECT_EQ(bytes, base);
                continue;
            }
            ParsedFile after = parseSectionFile(bytes);
            EXPECT_TRUE(after.generation == before.generation ||
                        after.generation == before.generation + 1)
                << after.generation;
            // A fault at offset 0 can stop the new generation from being stored after the index
            // has already changed, so the unchanged-index check does not apply. Seeks count too,
            // since a failed seek to the header prevents the write as well.
            bool headerWrite =
                ctl.firedAt == 0 && (kind.op == FaultOp::Write || kind.op == FaultOp::Seek);
            // The raw bytes are not compared here, because an insert that failed early may have
            // left zeros at the end of the file.
            if (after.generation == before.generation && !headerWrite) {
                EXPECT_EQ(after.capacity, before.capacity);
                EXPECT_EQ(after.deadBytes, before.deadBytes);
                EXPECT_EQ(keysOf(after), keysOf(before));
            }
        }
    }
    // A lookup or header read on a cached handle may make no call that a fault can hit. In the
    // other combinations, zero failures would mean the sweep had tested nothing.
    if (mode == Mode::Shared || op.changesFile) {
        EXPECT_GT(failures, 0);
    }
}

std::string sweepName(const ::testing::TestParamInfo<std::tuple<int, Mode>>& info) {
    static const char* const modes[] = {"Shared", "SharedCached", "ExclusiveCached"};
    // Gives names such as insertGrowingSharedCached. GoogleTest accepts only letters, digits and
    // underscores here and needs each name to be unique, which limits what Operation::name may
    // contain.
    return std::string(operations()[std::get<0>(info.param)].name) +
           modes[static_cast<int>(std::get<1>(info.param))];
}

// Range leaves out its upper end, so indices 0 to 6 are combined with three modes into 21 tests.
INSTANTIATE_TEST_SUITE_P(AllOperations, FaultSweep,
                         ::testing::Combine(::testing::Range(0, 7),
                                            ::testing::Values(Mode::Shared, Mode::SharedCached,
                                                              Mode::ExclusiveCached)),
                         sweepName);

// What survives particular failures.
struct Survival {
    const char* name;
    int op;  // index into operations()
    // The count in a plan covers only calls that its filter accepts. "insert entry write" asks for
    // the first write of 64 bytes, although the 50-byte body fill is written before it.
    FaultPlan fault;
    LibFileResult result;
    int generationRise;  // 0 or 1
    int count;           // count afterwards
    int capacity;
    bool keyPresent;  // K00011 (insert) / K00010 (delete, replace) afterwards
    int deadBytes;
};

TEST_F(FaultTest, WhatSurvivesEachFailure) {
    // Builds a filter on the transfer size. The number is captured by value because the returned
    // lambda outlives this call's argument.
    auto sized = [](std::int64_t n) {
        return [n](std::int64_t, std::int64_t size) { return size == n; };
    };
    auto from = [](std::int64_t p) {
        return [p](std::int64_t pos, std::int64_t) { return pos >= p; };
    };
    // Matches one exact transfer. Deleting slot 5 of 20 moves slots 6 to 19 down, so the read to
    // fail starts at 24 + 64 * 6 = 408 and covers 64 * 14 = 896 bytes.
    auto block = [](std::int64_t p, std::int64_t n) {
        return [p, n](std::int64_t pos, std::int64_t size) { return pos == p && size == n; };
    };
    auto atHeader = [](std::int64_t pos, std::int64_t size) { return pos == 0 && size == 24; };
    // Count and key are checked separately because a failure can leave them at odds: "insert entry
    // write" ends with count 21 but no K00011, while "insert header write" ends with K00011 in the
    // index and count still 20. Growth is kept even if the insert then fails: "insert after
    // growth" ends with capacity 512 and count 256.
    const Survival cases[] = {
        // Insert: failures before the index moves leave it alone (appended zeros may stay).
        {"insert header lock", 2, {FaultOp::Lock, 1}, LF_LOCK_FAILED, 0, 20, 256, false, 0},
        {"insert body fill",
         2,
         {FaultOp::Write, 1, false, sized(50)},
         LF_FILL_FAILED,
         0,
         20,
         256,
         false,
         0},
        {"insert growth end", 3, {FaultOp::SeekEnd, 1}, LF_SEEK_FAILED, 0, 256, 256, false, 0},
        {"insert growth fill",
         3,
         {FaultOp::Write, 1, true, sized(8192)},
         LF_FILL_FAILED,
         0,
         256,
         256,
         false,
         0},
        // ...and once the index is moving, the header is written back under a new generation
        // with what was reached.
        {"insert growth move",
         3,
         {FaultOp::Read, 1, false, from(kDataStart256)},
         LF_READ_FAILED,
         1,
         256,
         256,
         false,
         0},
        {"insert after growth",
         3,
         {FaultOp::Write, 1, false, sized(50)},
         LF_FILL_FAILED,
         1,
         256,
         512,
         false,
         0},
        {"insert entry write",
         2,
         {FaultOp::Write, 1, false, sized(64)},
         LF_WRITE_FAILED,
         1,
         21,
         256,
         false,
         0},
        {"insert record lock",
         2,
         {FaultOp::Lock, 1, false, from(kDataStart256)},
         LF_LOCK_FAILED,
         1,
         21,
         256,
         true,
         0},
        {"insert header write",
         2,
         {FaultOp::Write, 1, false, atHeader},
         LF_WRITE_FAILED,
         0,
         20,
         256,
         true,
         0},
        // Delete: a failed move still raises the generation (the index may be half moved).
        {"delete move",
         4,
         {FaultOp::Read, 1, false, block(24 + 64 * 6, 64 * 14)},
         LF_READ_FAILED,
         1,
         20,
         256,
         true,
         0},
        {"delete header read",
         4,
         {FaultOp::Read, 1, false, atHeader},
         LF_READ_FAILED,
         0,
         20,
         256,
         true,
         0},
        // Replace: before the new space and the entry, nothing; after, a new generation.
        {"replace longer fill",
         5,
         {FaultOp::Write, 1, true, sized(500)},
         LF_FILL_FAILED,
         0,
         20,
         256,
         true,
         0},
        {"replace longer entry",
         5,
         {FaultOp::Write, 1, false, sized(64)},
         LF_WRITE_FAILED,
         1,
         20,
         256,
         true,
         0},
        {"replace shorter entry",
         6,
         {FaultOp::Write, 1, false, sized(64)},
         LF_WRITE_FAILED,
         1,
         20,
         256,
         true,
         0},
        {"replace shorter lock", 6, {FaultOp::Lock, 2}, LF_LOCK_FAILED, 1, 20, 256, true, 0},
    };
    for (const Survival& c : cases) {
        SCOPED_TRACE(c.name);
        const Operation& op = operations()[c.op];
        const std::string base = builtFile(op.entries, 256, 50);
        LibFileInit();
        writeFile(path, base);
        int h = openIn(Mode::Shared);
        ctl.arm(c.fault);
        EXPECT_EQ(op.run(h), c.result);
        // Shows that the filter matched a real call; should the engine change its transfer sizes,
        // this points at the plan rather than at the file.
        EXPECT_TRUE(ctl.fired);
        ctl.disarm();
        EXPECT_TRUE(headerLockFree());
        LibFileClose(h);
        ParsedFile f = parseSectionFile(readFile(path));
        EXPECT_EQ(f.generation, 50 + c.generationRise);
        EXPECT_EQ(f.count, c.count);
        EXPECT_EQ(f.capacity, c.capacity);
        EXPECT_EQ(f.deadBytes, c.deadBytes);
        std::vector<std::string> keys = keysOf(f);
        // Both inserts add K00011; the delete and the replaces work on K00010.
        std::string key = keyNumber(c.op == 2 || c.op == 3 ? 11 : 10);
        EXPECT_EQ(std::find(keys.begin(), keys.end(), key) != keys.end(), c.keyPresent);
    }
}

TEST_F(FaultTest, FindAndHeaderFailures) {
    writeFile(path, builtFile(20, 256, 50));
    int shared = openIn(Mode::Shared);
    LibFileEntry e = entryFor(keyNumber(10));
    ctl.arm({FaultOp::Unlock, 1});
    EXPECT_EQ(LibFileFind(shared, e), LF_LOCK_FAILED);
    // The failed unlock may have left the header lock with this handle. The next call must still
    // get as far as its seek, and the lock must be free after it.
    ctl.arm({FaultOp::Seek, 1});
    LibFileHeader hd;
    EXPECT_EQ(LibFileReadHeader(shared, hd), LF_SEEK_FAILED);
    EXPECT_TRUE(headerLockFree());
    LibFileClose(shared);

    int cached = openIn(Mode::ExclusiveCached);
    ctl.arm({FaultOp::Read, 1});
    EXPECT_EQ(LibFileFind(cached, e), LF_READ_FAILED);
    // The entry was already used in an earlier find, so a failed one has to reset the position
    // rather than leave an old slot number behind.
    EXPECT_EQ(e.position, -1);
    // A page that failed to load is not served afterwards.
    EXPECT_EQ(fetch(cached, keyNumber(10)), bodyFor(keyNumber(10), 6));
}

TEST_F(FaultTest, CreateFailures) {
    struct Case {
        FaultPlan fault;
        LibFileResult result;
    } cases[] = {
        {{FaultOp::Write, 1}, LF_FILL_FAILED},
        {{FaultOp::Write, 2, true}, LF_FILL_FAILED},
        {{FaultOp::Close, 1}, LF_CLOSE_FAILED},
    };
    // The cases share one path with no cleanup between them, so each create has to cope with
    // whatever the failed one before it left there.
    for (const Case& c : cases) {
        ctl.arm(c.fault);
        EXPECT_EQ(LibFileCreate(path, 300, 3), c.result);
        ctl.disarm();
    }
    // Failing to open the file at all has its own result, distinct from failures while filling or
    // closing it.
    ctl.refuseAll = true;
    EXPECT_EQ(LibFileCreate(path, 300, 3), LF_CREATE_FAILED);
}

TEST_F(FaultTest, ExclusiveCachedOpenThatCannotReadTheHeaderLeavesNoHandle) {
    writeFile(path, builtFile(3, 8));
    ctl.arm({FaultOp::Read, 1, true});
    // The handle starts at 7 so that the -1 below can only come from the failed open.
    int ro = 0, h = 7;
    EXPECT_EQ(LibFileOpen(path, 0, cache.size(), cache.data(), ro, h), LF_READ_FAILED);
    EXPECT_EQ(h, -1);
    // Has to run before the next open, which takes handle 0 and would give it pages.
    EXPECT_EQ(LibFileCachePages(0), -1);
    EXPECT_EQ(openIn(Mode::ExclusiveCached), 0);  // the file was released as well
}

}  // namespace
}  // namespace qv::sectionfile::test
