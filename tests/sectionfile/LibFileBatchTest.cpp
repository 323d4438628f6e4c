// Batched inserts: the file they leave against the inserts one by one, what look-ups see while
// a batch is open, what another handle sees, and what every injected failure leaves behind.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileLock.h"
#include "sectionfile/EngineTestSupport.h"
#include "sectionfile/FaultyEngineFile.h"

namespace qv::sectionfile::test {
namespace {

using namespace std::chrono_literals;
using qv::test::readFile;
using qv::test::writeFile;

// The file's bytes with the generation and the stamps of the entries in use zeroed: the only
// bytes in which a batched file may differ from one made one by one.
std::string withoutGenerations(std::string bytes) {
    ParsedFile f = parseSectionFile(bytes);
    std::fill_n(bytes.begin() + 16, 4, '\0');
    for (std::int64_t slot = 0; slot < f.count; ++slot) {
        std::fill_n(bytes.begin() + 24 + 64 * slot + 12, 4, '\0');
    }
    return bytes;
}

// What a structure check of the file finds wrong (empty when nothing): keys non-empty, padded
// and strictly ascending, bodies inside the file.
std::string structureProblem(const std::string& bytes) {
    ParsedFile f = parseSectionFile(bytes);
    if (f.count < 0 || f.count > f.capacity || 24 + 64 * f.capacity > std::int64_t(bytes.size())) {
        return "header";
    }
    const std::int64_t dataSize = std::int64_t(bytes.size()) - 24 - 64 * f.capacity;
    for (std::size_t i = 0; i < f.entries.size(); ++i) {
        const ParsedEntry& e = f.entries[i];
        if (e.key.empty() || (i > 0 && !(f.entries[i - 1].key < e.key))) {
            return "order at slot " + std::to_string(i);
        }
        if (e.dataOffset < 0 || e.dataLength < 0 || e.dataOffset + e.dataLength > dataSize) {
            return "body of " + e.key;
        }
    }
    return {};
}

std::vector<std::string> keysOf(const std::string& bytes) {
    std::vector<std::string> keys;
    for (const ParsedEntry& e : parseSectionFile(bytes).entries) {
        keys.push_back(e.key);
    }
    return keys;
}

// One insert of a sequence: its key (empty: a bad key) and body length.
struct Step {
    std::string key;
    int length;
};

// Keys between, before and after those of builtFile, some of them twice, some already in the
// file, a few empty; bodies of 0 to 300 bytes.
std::vector<Step> randomSteps(int n, unsigned seed, int builtEntries) {
    std::mt19937 rng(seed);
    std::vector<Step> steps;
    for (int i = 0; i < n; ++i) {
        int pick = static_cast<int>(rng() % 100);
        std::string key;
        if (pick < 3) {
            key = "";
        } else if (pick < 8) {
            key = keyNumber(2 * static_cast<int>(rng() % std::max(builtEntries, 1)));
        } else if (pick < 12 && !steps.empty()) {
            key = steps[rng() % steps.size()].key;
        } else {
            key = keyNumber(static_cast<int>(rng() % 4000));
            if (rng() % 4 == 0) {
                key += "X";  // after K.....; exercises keys of another length
            }
        }
        steps.push_back({key, static_cast<int>(rng() % 301)});
    }
    return steps;
}

struct Outcome {
    std::vector<LibFileResult> results;
    std::vector<std::int32_t> positions;
};

enum class Mode { ExclusiveCached, Exclusive, Shared, SharedCached };

std::string modeName(Mode mode) {
    static const char* const names[] = {"ExclusiveCached", "Exclusive", "Shared", "SharedCached"};
    return names[static_cast<int>(mode)];
}

class Batches : public EngineTest {
  protected:
    int openIn(Mode mode, const std::string& file) {
        const bool cached = mode == Mode::ExclusiveCached || mode == Mode::SharedCached;
        const int shared = mode == Mode::Shared || mode == Mode::SharedCached ? 1 : 0;
        return open(file, shared, cached ? cache.data() : nullptr,
                    cached ? static_cast<std::int64_t>(cache.size()) : 0);
    }

    // Runs the steps with each key's body written and unlocked after a successful insert, one
    // by one (batchSize 0) or in batches of batchSize inserts.
    Outcome run(int h, const std::vector<Step>& steps, int batchSize) {
        Outcome out;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            LibFileEntry e;
            e.setKey(steps[i].key);
            e.dataLength = steps[i].length;
            e.flags = static_cast<std::uint8_t>(i);
            e.byte63 = static_cast<std::uint8_t>(steps[i].length);
            LibFileResult rc = batchSize == 0 ? LibFileInsert(h, e) : LibFileBatchInsert(h, e);
            out.results.push_back(rc);
            out.positions.push_back(rc == LF_OK ? e.position : -1);
            if (rc == LF_OK) {
                std::string body = bodyFor(std::string(e.keyView()), steps[i].length);
                EXPECT_EQ(LibFileWriteData(h, e, 0, e.dataLength, body.data()), LF_OK);
                EXPECT_EQ(LibFileUnlockRecord(h, e), LF_OK);
            }
            if (batchSize > 0 && (i + 1) % batchSize == 0) {
                EXPECT_EQ(LibFileCommitBatch(h), LF_OK);
            }
        }
        if (batchSize > 0) {
            EXPECT_EQ(LibFileCommitBatch(h), LF_OK);
        }
        return out;
    }

    std::vector<unsigned char> cache = std::vector<unsigned char>(10240);
};

class BatchDifferential : public Batches,
                          public ::testing::WithParamInterface<std::tuple<Mode, int>> {};

// The same random inserts one by one and in batches: the same result and slot for every key,
// and the same file but for the generation and the stamps (so the bodies, written where each
// insert said, are where they would be). The file starts with 40 entries in 64 slots, so the
// index grows three times on the way.
TEST_P(BatchDifferential, BatchesLeaveTheFileOfTheInsertsOneByOne) {
    const Mode mode = std::get<0>(GetParam());
    const int batchSize = std::get<1>(GetParam());
    const std::string base = builtFile(40, 64, 7);
    const std::vector<Step> steps = randomSteps(500, 1234u + batchSize, 40);
    const std::string single = dir.file("single.pt3");
    writeFile(single, base);
    writeFile(path, base);

    int h1 = openIn(mode, single);
    Outcome one = run(h1, steps, 0);
    ASSERT_EQ(LibFileClose(h1), LF_OK);
    int h2 = openIn(mode, path);
    Outcome batched = run(h2, steps, batchSize);
    ASSERT_EQ(LibFileClose(h2), LF_OK);

    EXPECT_EQ(batched.results, one.results);
    EXPECT_EQ(batched.positions, one.positions);
    EXPECT_TRUE(std::count(one.results.begin(), one.results.end(), LF_DUPLICATE) > 0);
    EXPECT_TRUE(std::count(one.results.begin(), one.results.end(), LF_BAD_KEY) > 0);
    const std::string a = readFile(single), b = readFile(path);
    EXPECT_GT(parseSectionFile(b).capacity, 256);
    EXPECT_TRUE(withoutGenerations(a) == withoutGenerations(b)) << "the files differ";

    // One generation per batch that stored anything, where one by one gives one per key; the
    // entries of a batch carry the generation its commit wrote.
    int inserted = 0, batches = 0;
    for (std::size_t first = 0; first < steps.size(); first += batchSize) {
        auto from = one.results.begin() + static_cast<std::ptrdiff_t>(first);
        auto to = one.results.begin() +
                  static_cast<std::ptrdiff_t>(std::min(steps.size(), first + batchSize));
        int n = static_cast<int>(std::count(from, to, LF_OK));
        inserted += n;
        batches += n > 0 ? 1 : 0;
    }
    ParsedFile fb = parseSectionFile(b);
    EXPECT_EQ(parseSectionFile(a).generation, 7 + inserted);
    EXPECT_EQ(fb.generation, 7 + batches);
    std::set<std::int64_t> stamps;
    for (const ParsedEntry& e : fb.entries) {
        if (e.stamp != 7) {  // not one of the file's first entries
            stamps.insert(e.stamp);
        }
    }
    EXPECT_EQ(static_cast<int>(stamps.size()), batches);
    EXPECT_EQ(*stamps.rbegin(), fb.generation);
}

std::string differentialName(const ::testing::TestParamInfo<std::tuple<Mode, int>>& info) {
    return modeName(std::get<0>(info.param)) + "Batch" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(ModesAndSizes, BatchDifferential,
                         ::testing::Combine(::testing::Values(Mode::ExclusiveCached,
                                                              Mode::Exclusive, Mode::Shared,
                                                              Mode::SharedCached),
                                            ::testing::Values(1, 9, 100, 500)),
                         differentialName);

// Index growth at its edges, one by one and in one batch: an index of no slots (it grows by
// one), growth while the data area is smaller than the new slots (they keep zeros after it),
// and the largest index, full after two more keys.
TEST_F(Batches, EdgesOfGrowthGiveTheFileOfTheInsertsOneByOne) {
    struct Case {
        const char* name;
        std::string base;
        std::vector<Step> steps;
        std::vector<LibFileResult> results;
    } cases[] = {
        {"no slots",
         SectionFileBuilder().capacity(0).bytes(),
         {{"C", 3}, {"A", 0}, {"B", 2}, {"D", 1}, {"E", 0}},
         {LF_OK, LF_OK, LF_OK, LF_OK, LF_OK}},
        // The last growth (8 to 16 slots) meets 100 bytes of data: the free slot after the
        // ninth entry holds bytes 64 to 99 of it, then zeros.
        {"small data area",
         builtFile(4, 4),
         {{"K00001", 2}, {"A", 1}, {"K00003", 0}, {"Z", 91}, {"K00005", 1}},
         {LF_OK, LF_OK, LF_OK, LF_OK, LF_OK}},
        {"largest index",
         builtFile(32765, 32767),
         {{"A", 5}, {keyNumber(3), 0}, {"B", 5}, {keyNumber(2), 9}},
         {LF_OK, LF_OK, LF_INDEX_FULL, LF_DUPLICATE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string single = dir.file("single.pt3");
        writeFile(single, c.base);
        writeFile(path, c.base);
        int h1 = open(single, 0);
        Outcome one = run(h1, c.steps, 0);
        int h2 = open(path, 0);
        Outcome batched = run(h2, c.steps, 100);
        LibFileClose(h1);
        LibFileClose(h2);
        EXPECT_EQ(one.results, c.results);
        EXPECT_EQ(batched.results, one.results);
        EXPECT_EQ(batched.positions, one.positions);
        EXPECT_TRUE(withoutGenerations(readFile(single)) == withoutGenerations(readFile(path)));
    }
}

TEST_F(Batches, LookUpsSeeTheBatchAndTheFileTogether) {
    writeFile(path, builtFile(10, 16, 30));  // K00000, K00002, ... K00018
    int h = open(path, 1);
    LibFileEntry a = entryFor(keyNumber(5), 12);
    ASSERT_EQ(LibFileBatchInsert(h, a), LF_OK);
    LibFileEntry b = entryFor(keyNumber(1), 0, 0x80, 3);
    ASSERT_EQ(LibFileBatchInsert(h, b), LF_OK);
    EXPECT_EQ(LibFileBatchSize(h), 2);

    // Slots as the merged index will have them: K00000 K00001 K00002 K00004 K00005 ...
    LibFileEntry found = entryFor(keyNumber(5));
    ASSERT_EQ(LibFileFind(h, found), LF_OK);
    EXPECT_EQ(found.position, 4);
    EXPECT_EQ(found.dataLength, 12);
    EXPECT_EQ(found.dataOffset, a.dataOffset);
    EXPECT_EQ(found.stamp, 30);
    LibFileEntry alias = entryFor(keyNumber(1));
    ASSERT_EQ(LibFileFind(h, alias), LF_OK);
    EXPECT_EQ(alias.position, 1);
    EXPECT_EQ(alias.flags, 0x80);
    EXPECT_EQ(alias.byte63, 3);
    LibFileEntry old = entryFor(keyNumber(8));
    ASSERT_EQ(LibFileFind(h, old), LF_OK);
    EXPECT_EQ(old.position, 6);
    LibFileEntry missing = entryFor(keyNumber(3));
    EXPECT_EQ(LibFileFind(h, missing), LF_NOT_FOUND);
    EXPECT_EQ(missing.position, -1);
    EXPECT_EQ(header(h).count, 12);
    EXPECT_EQ(header(h).generation, 30);

    // A body not written yet reads as zeros, one written as written.
    std::string body(12, 'x');
    ASSERT_EQ(LibFileReadData(h, found, 0, 12, body.data()), LF_OK);
    EXPECT_EQ(body, std::string(12, '\0'));
    ASSERT_EQ(LibFileWriteData(h, a, 0, 5, "hello"), LF_OK);
    EXPECT_EQ(fetch(h, keyNumber(5)), std::string("hello") + std::string(7, '\0'));

    LibFileBatchOutcome outcome = LibFileBatchOutcome::Undone;
    ASSERT_EQ(LibFileCommitBatch(h, &outcome), LF_OK);
    EXPECT_EQ(outcome, LibFileBatchOutcome::Stored);
    EXPECT_EQ(LibFileBatchSize(h), -1);
    EXPECT_EQ(LibFileCommitBatch(h), LF_OK);  // nothing left to commit
    LibFileHeader hd = header(h);
    EXPECT_EQ(hd.count, 12);
    EXPECT_EQ(hd.generation, 31);
    EXPECT_EQ(fetch(h, keyNumber(5)), std::string("hello") + std::string(7, '\0'));
    ParsedFile f = parseSectionFile(readFile(path));
    EXPECT_EQ(f.entries[4].key, keyNumber(5));
    EXPECT_EQ(f.entries[4].stamp, 31);
    EXPECT_EQ(f.entries[4].position, 3);  // the slot when it was inserted, before K00001
    EXPECT_EQ(f.entries[1].position, 1);
}

TEST_F(Batches, OtherIndexOperationsCommitTheBatchFirst) {
    writeFile(path, builtFile(4, 8, 10));
    int h = open(path, 0, cache.data(), static_cast<std::int64_t>(cache.size()));
    struct Case {
        const char* name;
        std::function<LibFileResult()> op;
    } cases[] = {
        {"insert",
         [&] {
             LibFileEntry e = entryFor("ONE BY ONE", 3);
             return LibFileInsert(h, e);
         }},
        {"delete",
         [&] {
             LibFileEntry e = entryFor(keyNumber(0));
             return LibFileDelete(h, e);
         }},
        {"replace",
         [&] {
             LibFileEntry e = entryFor(keyNumber(2), 40);
             return LibFileReplace(h, e);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibFileEntry e = entryFor("BATCH" + std::to_string(n++), 4);
        ASSERT_EQ(LibFileBatchInsert(h, e), LF_OK);
        ASSERT_EQ(LibFileWriteData(h, e, 0, 4, "body"), LF_OK);
        ASSERT_EQ(c.op(), LF_OK);
        EXPECT_EQ(LibFileBatchSize(h), -1);
        EXPECT_EQ(fetch(h, e.keyView().data()), "body");
    }
    LibFileEntry last = entryFor("LAST", 4);
    ASSERT_EQ(LibFileBatchInsert(h, last), LF_OK);
    ASSERT_EQ(LibFileWriteData(h, last, 0, 4, "tail"), LF_OK);
    ASSERT_EQ(LibFileClose(h), LF_OK);
    h = open(path, 1);
    EXPECT_EQ(fetch(h, "LAST"), "tail");
    EXPECT_EQ(header(h).count, 8);
    EXPECT_EQ(structureProblem(readFile(path)), "");
}

TEST_F(Batches, ReadOnlyHandleRefusesABatch) {
    writeFile(path, builtFile(3, 8));
    int readOnly = 1, h = -1;
    ASSERT_EQ(LibFileOpen(path, 1, 0, nullptr, readOnly, h), LF_OK);
    LibFileEntry e = entryFor("A", 1);
    EXPECT_EQ(LibFileBatchInsert(h, e), LF_READ_ONLY);
    EXPECT_EQ(LibFileBatchSize(h), -1);
}

// Another process sees nothing of a batch until its commit, waits for the header meanwhile,
// and cannot take a new body's range until it is written and unlocked.
TEST_F(Batches, SharedBatchHoldsTheHeaderAndEachNewBodyUntilWritten) {
    writeFile(path, builtFile(3, 8, 5));
    int h = open(path, 1);
    LibFileSetBatchTimes(50ms, 5ms);  // EngineTest sets them back
    LibFileEntry e = entryFor("NEW", 20);
    ASSERT_EQ(LibFileBatchInsert(h, e), LF_OK);
    EXPECT_FALSE(LibFileBatchDue(h));

    int fd = ::open(path.c_str(), O_RDWR);
    EXPECT_EQ(platform::tryLockRange(fd, 0, 24), platform::LockResult::Busy);
    EXPECT_EQ(platform::tryLockRange(fd, e.dataOffset, 20), platform::LockResult::Busy);
    EXPECT_EQ(parseSectionFile(readFile(path)).count, 3);
    ASSERT_EQ(LibFileWriteData(h, e, 0, 4, "data"), LF_OK);
    ASSERT_EQ(LibFileUnlockRecord(h, e), LF_OK);
    EXPECT_EQ(platform::tryLockRange(fd, e.dataOffset, 20), platform::LockResult::Locked);
    ASSERT_TRUE(platform::unlockRange(fd, e.dataOffset, 20));

    std::this_thread::sleep_for(60ms);
    EXPECT_TRUE(LibFileBatchDue(h));
    ASSERT_EQ(LibFileCommitBatch(h), LF_OK);
    EXPECT_EQ(platform::tryLockRange(fd, 0, 24), platform::LockResult::Locked);
    ASSERT_TRUE(platform::unlockRange(fd, 0, 24));
    ParsedFile f = parseSectionFile(readFile(path));
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.generation, 6);
    ::close(fd);
}

// ---- failures ---------------------------------------------------------------------------

class BatchFaults : public Batches {
  protected:
    void SetUp() override {
        Batches::SetUp();
        LibFileSetOpener(ctl.opener());
    }
    bool headerLockFree() {
        int fd = ::open(path.c_str(), O_RDWR);
        bool free = platform::tryLockRange(fd, 0, 24) == platform::LockResult::Locked;
        ::close(fd);
        return free;
    }
    FaultController ctl;
};

class BatchFaultSweep : public BatchFaults, public ::testing::WithParamInterface<Mode> {};

// Every failure at every call of a batch of 40 inserts into a file of 20 entries in 32 slots
// (the batch grows the index), its bodies, and its commit: the file is sound afterwards, and
// holds the batch's keys when the commit says so (those whose insert went in: succeeded, or
// only failed to lock the new body's range, as one by one) and none of them when it says not.
TEST_P(BatchFaultSweep, EveryFailureLeavesASoundFileHoldingWhatTheCommitSaid) {
    const Mode mode = GetParam();
    const std::string base = builtFile(20, 32, 50);
    const std::vector<std::string> oldKeys = keysOf(base);
    struct Kind {
        FaultOp op;
        bool shortTransfer;
    } kinds[] = {{FaultOp::Seek, false}, {FaultOp::SeekEnd, false}, {FaultOp::Read, false},
                 {FaultOp::Read, true},  {FaultOp::Write, false},   {FaultOp::Write, true},
                 {FaultOp::Lock, false}, {FaultOp::Unlock, false}};
    int failures = 0;
    for (const Kind& kind : kinds) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(::testing::Message()
                         << "fault " << static_cast<int>(kind.op)
                         << (kind.shortTransfer ? " short" : "") << " #" << nth);
            LibFileInit();
            writeFile(path, base);
            int h = openIn(mode, path);
            ctl.arm(FaultPlan(kind.op, nth, kind.shortTransfer));
            std::set<std::string> inserted;
            for (int i = 0; i < 40; ++i) {
                std::string key = keyNumber(4 * i + 1);
                LibFileEntry e = entryFor(key, 30 + i);
                const int before = std::max(LibFileBatchSize(h), 0);
                LibFileResult rc = LibFileBatchInsert(h, e);
                if (LibFileBatchSize(h) > before) {
                    inserted.insert(key);  // also when only the body's lock failed
                    EXPECT_TRUE(rc == LF_OK || rc == LF_LOCK_FAILED) << rc;
                }
                if (rc == LF_OK) {
                    std::string body = bodyFor(key, 30 + i);
                    LibFileWriteData(h, e, 0, e.dataLength, body.data());
                    LibFileUnlockRecord(h, e);
                }
            }
            LibFileBatchOutcome outcome = LibFileBatchOutcome::Unknown;
            LibFileResult committed = LibFileCommitBatch(h, &outcome);
            ctl.disarm();
            if (!ctl.fired) {
                EXPECT_EQ(committed, LF_OK);
                EXPECT_EQ(outcome, LibFileBatchOutcome::Stored);
                EXPECT_EQ(inserted.size(), 40u);
                break;
            }
            ++failures;
            if (kind.op != FaultOp::Unlock) {
                EXPECT_TRUE(headerLockFree());  // a failed release is just that
            }
            EXPECT_NE(outcome, LibFileBatchOutcome::Unknown);
            if (committed != LF_OK && outcome == LibFileBatchOutcome::Stored) {
                EXPECT_EQ(committed, LF_LOCK_FAILED);  // only the release of the header
            }
            ASSERT_EQ(LibFileClose(h), LF_OK);

            const std::string bytes = readFile(path);
            EXPECT_EQ(structureProblem(bytes), "");
            std::set<std::string> expected(oldKeys.begin(), oldKeys.end());
            if (outcome == LibFileBatchOutcome::Stored) {
                expected.insert(inserted.begin(), inserted.end());
            }
            std::vector<std::string> keys = keysOf(bytes);
            EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), expected);
            EXPECT_EQ(keys.size(), expected.size());
            ParsedFile f = parseSectionFile(bytes);
            EXPECT_TRUE(f.generation == 50 || f.generation == 51) << f.generation;
        }
    }
    EXPECT_GT(failures, 5);
}

std::string sweepName(const ::testing::TestParamInfo<Mode>& info) {
    return modeName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Modes, BatchFaultSweep,
                         ::testing::Values(Mode::ExclusiveCached, Mode::Shared, Mode::SharedCached),
                         sweepName);

// What a failed commit leaves: the index write or the header write failing puts the index
// back as it was (the bodies stay, unreferenced, at the end of the file).
TEST_F(BatchFaults, FailedCommitUndoesTheBatch) {
    const std::string base = builtFile(20, 64, 50);
    auto sized = [](std::int64_t n) {
        return [n](std::int64_t, std::int64_t size) { return size == n; };
    };
    auto atHeader = [](std::int64_t pos, std::int64_t size) { return pos == 0 && size == 24; };
    struct Case {
        const char* name;
        FaultPlan fault;
        LibFileResult result;
    } cases[] = {
        // The first new key goes to slot 2: the merge writes the 18 old entries from there
        // back with the 5 new ones.
        {"index write", {FaultOp::Write, 1, false, sized(64 * 23)}, LF_WRITE_FAILED},
        {"index write short", {FaultOp::Write, 1, true, sized(64 * 23)}, LF_WRITE_FAILED},
        {"header write", {FaultOp::Write, 1, true, atHeader}, LF_WRITE_FAILED},
        {"bodies write", {FaultOp::Write, 1, false, sized(5 * 7)}, LF_WRITE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibFileInit();
        writeFile(path, base);
        int h = open(path, 1);
        for (int i = 0; i < 5; ++i) {
            LibFileEntry e = entryFor(keyNumber(4 * i + 3), 7);
            ASSERT_EQ(LibFileBatchInsert(h, e), LF_OK);
            ASSERT_EQ(LibFileWriteData(h, e, 0, 7, "seven b"), LF_OK);
            ASSERT_EQ(LibFileUnlockRecord(h, e), LF_OK);
        }
        ctl.arm(c.fault);
        LibFileBatchOutcome outcome = LibFileBatchOutcome::Stored;
        EXPECT_EQ(LibFileCommitBatch(h, &outcome), c.result);
        EXPECT_TRUE(ctl.fired);
        ctl.disarm();
        EXPECT_EQ(outcome, LibFileBatchOutcome::Undone);
        EXPECT_TRUE(headerLockFree());
        ASSERT_EQ(LibFileClose(h), LF_OK);
        const std::string bytes = readFile(path);
        ParsedFile f = parseSectionFile(bytes);
        EXPECT_EQ(keysOf(bytes), keysOf(base));
        EXPECT_EQ(bytes.substr(24, 64 * 20), base.substr(24, 64 * 20));
        EXPECT_EQ(f.capacity, 64);
        EXPECT_LE(f.generation, 51);
        EXPECT_EQ(structureProblem(bytes), "");
    }
}

}  // namespace
}  // namespace qv::sectionfile::test
