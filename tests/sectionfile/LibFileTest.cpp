/*
 * Runs the LibFile functions against real files within one process and checks result codes, bytes
 * on disk and what later look-ups return. Files come from LibFileCreate or, as ready bytes, from
 * builtFile and SectionFileBuilder; the tests act on them through integer handles. They then read
 * the raw bytes back with parseSectionFile, so the engine's encoding is compared with an
 * independent one. Changing a body takes three calls in order: LibFileReplace sets the offset,
 * LibFileWriteData fills the bytes, LibFileUnlockRecord releases the record. Fault tests install
 * their opener before the open it is to affect.
 */
#include "sectionfile/LibFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "sectionfile/EngineTestSupport.h"
#include "sectionfile/FaultyEngineFile.h"

namespace qv::sectionfile::test {
namespace {

using qv::test::readFile;
using qv::test::writeFile;

// Adds nothing to EngineTest; a type of its own gives these tests their own suite name in gtest.
class LibFile : public EngineTest {};

TEST_F(LibFile, NewFileHoldsHeaderAndZeroIndex) {
    ASSERT_EQ(LibFileCreate(path, 256, 3), LF_OK);
    std::string bytes = readFile(path);
    // The header takes 24 bytes and each slot 64, so 256 slots end at 24 + 64 * 256 = 16408. Room
    // for the whole index is there from the start, before anything is inserted.
    ASSERT_EQ(bytes.size(), 16408u);
    ParsedFile f = parseSectionFile(bytes);
    EXPECT_EQ(f.version, 3);
    EXPECT_EQ(f.capacity, 256);
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.deadBytes, 0);
    EXPECT_EQ(f.generation, 0);
    EXPECT_EQ(bytes.find_first_not_of('\0', 24), std::string::npos);

    int h = open(path, 0);
    LibFileEntry e = entryFor("ANY");
    EXPECT_EQ(LibFileFind(h, e), LF_NOT_FOUND);
    // A failed look-up overwrites the position with -1, so a caller cannot mistake an old slot
    // number for a hit.
    EXPECT_EQ(e.position, -1);
    LibFileEntry first = entryFor("ANY", 10);
    ASSERT_EQ(LibFileInsert(h, first), LF_OK);
    EXPECT_EQ(first.position, 0);
    // The first body goes right behind the index. The caller gets the absolute file offset here,
    // while the slot on disk stores offsets relative to the end of the index.
    EXPECT_EQ(first.dataOffset, 16408);
}

// Capacities run up to 32767, which GrowthSteps uses as a full file, so 32768 is the first one too
// large. A folder that does not exist gives the same code as a bad capacity.
TEST_F(LibFile, CreateRefusesImpossibleCapacities) {
    EXPECT_EQ(LibFileCreate(path, -1, 3), LF_CREATE_FAILED);
    EXPECT_EQ(LibFileCreate(path, 32768, 3), LF_CREATE_FAILED);
    EXPECT_EQ(LibFileCreate(dir.file("no/such/folder/x.pt3"), 10, 3), LF_CREATE_FAILED);
    ASSERT_EQ(LibFileCreate(path, 200, 7), LF_OK);  // 200 slots: not a multiple of the fill
    EXPECT_EQ(readFile(path).size(), 24u + 64 * 200);
    EXPECT_EQ(parseSectionFile(readFile(path)).version, 7);
}

TEST_F(LibFile, InsertKeepsOrderAndStoresWhatTheCallerGave) {
    // Ten even-numbered keys, K00000 to K00018, at generation 41. An odd number therefore falls
    // between two existing keys and forces the slots behind it to shift.
    writeFile(path, builtFile(10, 256, 41));
    int h = open(path, 1);
    LibFileEntry e = entryFor(keyNumber(7), 33, 0x80, 4);  // between K00006 and K00008
    ASSERT_EQ(store(h, keyNumber(7), bodyFor(keyNumber(7), 33), 0x80), LF_OK);

    ParsedFile f = parseSectionFile(readFile(path));
    ASSERT_EQ(f.count, 11);
    EXPECT_EQ(f.generation, 42);
    for (std::size_t i = 1; i < f.entries.size(); ++i) {
        EXPECT_LT(f.entries[i - 1].key, f.entries[i].key);
    }
    // K00000, K00002, K00004 and K00006 fill slots 0 to 3, so K00007 lands in slot 4 and pushes
    // K00008 from slot 4 to slot 5.
    const ParsedEntry& stored = f.entries[4];
    EXPECT_EQ(stored.key, keyNumber(7));
    EXPECT_EQ(stored.position, 4);
    EXPECT_EQ(stored.stamp, 42);  // generation + 1 when written
    EXPECT_EQ(stored.flags, 0x80);
    EXPECT_EQ(stored.body, bodyFor(keyNumber(7), 33));
    // The older entries kept their bodies after the shift.
    for (const ParsedEntry& p : f.entries) {
        // Slots may hold a zero length, and for those the body must read back as empty.
        if (p.key != keyNumber(7)) {
            EXPECT_EQ(p.body, p.dataLength ? bodyFor(p.key, p.dataLength) : "") << p.key;
        }
    }
    // A look-up reports the true slot, the absolute offset and the current generation.
    LibFileEntry found = entryFor(keyNumber(8));
    ASSERT_EQ(LibFileFind(h, found), LF_OK);
    EXPECT_EQ(found.position, 5);
    // K00008 was written at generation 41, yet the look-up reports 42: the caller gets the file's
    // generation at the time of the look-up, not the time of the last write to that entry.
    EXPECT_EQ(found.stamp, 42);
    EXPECT_EQ(found.dataOffset, 24 + 64 * 256 + f.entries[5].dataOffset);
    // Flags and the last byte still carry the values of slot 4, where the entry was built. They
    // must move with the key when the slot shifts.
    EXPECT_EQ(found.flags, 4 % 256);
    EXPECT_EQ(found.byte63, 255 - 4);
    (void)e;
}

// Only even numbers are stored, so each odd number probes a gap between neighbours, and "A" and
// "Z" probe both ends of the index. The fixed seed keeps the insert order the same from run to
// run, so a failure can be repeated.
TEST_F(LibFile, ManyInsertsInRandomOrderAreAllFound) {
    ASSERT_EQ(LibFileCreate(path, 16, 3), LF_OK);
    int h = open(path, 0);
    std::vector<int> order(1500);
    for (int i = 0; i < 1500; ++i) {
        order[i] = 2 * i;
    }
    std::mt19937 rng(7);
    std::shuffle(order.begin(), order.end(), rng);
    for (int k : order) {
        // Lengths of k % 50 include zero, for example at k = 100, so empty bodies are stored and
        // fetched as well.
        ASSERT_EQ(store(h, keyNumber(k), bodyFor(keyNumber(k), k % 50)), LF_OK) << k;
    }
    for (int i = 0; i < 1500; ++i) {
        ASSERT_EQ(fetch(h, keyNumber(2 * i)), bodyFor(keyNumber(2 * i), (2 * i) % 50));
        LibFileEntry missing = entryFor(keyNumber(2 * i + 1));
        ASSERT_EQ(LibFileFind(h, missing), LF_NOT_FOUND);
    }
    LibFileEntry before = entryFor("A"), after = entryFor("Z");
    EXPECT_EQ(LibFileFind(h, before), LF_NOT_FOUND);
    EXPECT_EQ(LibFileFind(h, after), LF_NOT_FOUND);
    LibFileHeader hd = header(h);
    EXPECT_EQ(hd.count, 1500);
    EXPECT_EQ(hd.capacity, 2048);  // 16 doubled to 2048
    // Exactly one step per insert: the seven doublings on the way from 16 to 2048 slots do not
    // raise the generation on their own.
    EXPECT_EQ(hd.generation, 1500);
}

TEST_F(LibFile, GrowthFrom256To512MovesEveryBodyUp) {
    std::string before = builtFile(256, 256, 9);
    writeFile(path, before);
    int h = open(path, 0);
    ASSERT_EQ(store(h, "ZNEW", "fresh body"), LF_OK);

    std::string after = readFile(path);
    ParsedFile f = parseSectionFile(after);
    EXPECT_EQ(f.capacity, 512);
    EXPECT_EQ(f.count, 257);
    // The insert that triggers the growth raises the generation once, from 9 to 10.
    EXPECT_EQ(f.generation, 10);
    // The old data area now starts 16384 bytes later, byte for byte.
    const std::size_t oldStart = 24 + 64 * 256;
    // 256 new slots of 64 bytes make 16384. Because slots store offsets relative to the end of the
    // index, the bodies can move as one block without their offsets being rewritten.
    EXPECT_EQ(after.substr(oldStart + 16384, before.size() - oldStart), before.substr(oldStart));
    for (const ParsedEntry& p : f.entries) {
        std::string want =
            p.key == "ZNEW" ? "fresh body" : (p.dataLength ? bodyFor(p.key, p.dataLength) : "");
        EXPECT_EQ(p.body, want) << p.key;
        EXPECT_EQ(fetch(h, p.key), want) << p.key;
    }
}

// Growth doubles small indexes, but adds no more than 4096 slots in these cases (5000 becomes
// 9096) and stops at 32767. Doubling zero would stay at zero, so an empty capacity has to become
// 1.
TEST_F(LibFile, GrowthSteps) {
    struct Case {
        int capacity;
        int grown;
    } cases[] = {{0, 1}, {1, 2}, {5000, 9096}, {32760, 32767}};
    for (const Case& c : cases) {
        // Entry count equals capacity, so the very next insert has to grow the index.
        writeFile(path, builtFile(c.capacity, c.capacity));
        int h = open(path, 0);
        ASSERT_EQ(store(h, "ZZ", "body"), LF_OK) << c.capacity;
        EXPECT_EQ(header(h).capacity, c.grown);
        EXPECT_EQ(fetch(h, "ZZ"), "body");
        // A file of capacity 0 was built without entries, so there is no K00000 to look up.
        if (c.capacity > 0) {
            EXPECT_EQ(fetch(h, keyNumber(0)), bodyFor(keyNumber(0), 1));
        }
        // The open is exclusive, so the handle has to be given back before the next case can open
        // the same path.
        LibFileClose(h);
    }
    writeFile(path, builtFile(32767, 32767));
    int h = open(path, 0);
    std::string full = readFile(path);
    LibFileEntry e = entryFor("ZZ", 5);
    // At the largest capacity there is nothing left to grow into. The refusal must come before
    // anything is written, which the byte comparison below shows.
    EXPECT_EQ(LibFileInsert(h, e), LF_INDEX_FULL);
    EXPECT_EQ(readFile(path), full);
}

TEST_F(LibFile, RefusedInsertsChangeNothing) {
    writeFile(path, builtFile(20, 256, 77));
    std::string before = readFile(path);
    int h = open(path, 1);
    LibFileEntry unterminated = entryFor("X");
    // Fills the whole key array, leaving no terminating zero. The engine has to notice this within
    // the array's bounds instead of reading on behind it.
    std::memset(unterminated.key, 'Q', sizeof unterminated.key);
    struct Case {
        LibFileEntry entry;
        LibFileResult want;
    } cases[] = {
        {entryFor(keyNumber(4), 10), LF_DUPLICATE},
        {entryFor("", 10), LF_BAD_KEY},
        {unterminated, LF_BAD_KEY},
        {entryFor("NEGATIVE", -5), LF_BAD_KEY},
    };
    for (Case& c : cases) {
        // The file holds 20 entries in 256 slots, so none of these refusals can come from lack of
        // room.
        EXPECT_EQ(LibFileInsert(h, c.entry), c.want);
    }
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(header(h).generation, 77);
}

TEST_F(LibFile, ReplaceKeepsOrMovesTheBody) {
    writeFile(path, builtFile(3, 256));
    const std::size_t size0 = readFile(path).size();
    int h = open(path, 0);
    std::string key = keyNumber(2);  // body of 2 bytes
    LibFileEntry old = entryFor(key);
    ASSERT_EQ(LibFileFind(h, old), LF_OK);

    // Shorter (1 byte): rewritten in place; the spare byte counts as dead.
    LibFileEntry shorter = entryFor(key, 1, 9);
    ASSERT_EQ(LibFileReplace(h, shorter), LF_OK);
    EXPECT_EQ(shorter.dataOffset, old.dataOffset);
    // Replacing does not change the key, so the entry keeps slot 1 and no neighbour moves.
    EXPECT_EQ(shorter.position, 1);
    ASSERT_EQ(LibFileWriteData(h, shorter, 0, 1, "s"), LF_OK);
    ASSERT_EQ(LibFileUnlockRecord(h, shorter), LF_OK);
    LibFileHeader hd = header(h);
    EXPECT_EQ(hd.deadBytes, 1);
    EXPECT_EQ(hd.generation, 1);
    EXPECT_EQ(readFile(path).size(), size0);

    // Longer: a new body at the end of the file; deadBytes stays.
    LibFileEntry longer = entryFor(key, 300, 9);
    ASSERT_EQ(LibFileReplace(h, longer), LF_OK);
    // The new 300 bytes do not fit the old place, so the body starts at the former file length,
    // and the file grows by exactly 300.
    EXPECT_EQ(longer.dataOffset, static_cast<std::int32_t>(size0));
    std::string body = bodyFor("long", 300);
    ASSERT_EQ(LibFileWriteData(h, longer, 0, 300, body.data()), LF_OK);
    ASSERT_EQ(LibFileUnlockRecord(h, longer), LF_OK);
    EXPECT_EQ(header(h).deadBytes, 1);
    EXPECT_EQ(readFile(path).size(), size0 + 300);
    EXPECT_EQ(fetch(h, key), body);
    EXPECT_EQ(parseSectionFile(readFile(path)).entries[1].flags, 9);

    LibFileEntry missing = entryFor("NOPE", 4);
    EXPECT_EQ(LibFileReplace(h, missing), LF_NOT_FOUND);
    // Two successful replaces make generation 2; the refused one adds nothing.
    EXPECT_EQ(header(h).generation, 2);
}

TEST_F(LibFile, DeleteCountsTheBodyAsDeadAndKeepsTheFileLength) {
    writeFile(path, builtFile(5, 256, 3));
    const std::size_t size0 = readFile(path).size();
    int h = open(path, 1);
    LibFileEntry e = entryFor(keyNumber(4));  // slot 2, body of 3 bytes
    // The entry went in with only its key. Delete fills in what the slot held, so the caller still
    // learns the position, length and flags of what was removed.
    ASSERT_EQ(LibFileDelete(h, e), LF_OK);
    EXPECT_EQ(e.position, 2);
    EXPECT_EQ(e.dataLength, 3);
    EXPECT_EQ(e.flags, 2);
    EXPECT_EQ(readFile(path).size(), size0);
    ParsedFile f = parseSectionFile(readFile(path));
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.deadBytes, 3);
    EXPECT_EQ(f.generation, 4);
    std::vector<std::string> keys;
    for (const ParsedEntry& p : f.entries) {
        keys.push_back(p.key);
        // Only index slots close up after a delete. The bodies stay where they were, so the
        // remaining offsets must still lead to the right bytes.
        EXPECT_EQ(p.body, bodyFor(p.key, p.dataLength));
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{keyNumber(0), keyNumber(2), keyNumber(6), keyNumber(8)}));
    LibFileEntry again = entryFor(keyNumber(4));
    EXPECT_EQ(LibFileDelete(h, again), LF_NOT_FOUND);
    EXPECT_EQ(header(h).generation, 4);
}

TEST_F(LibFile, DataReadsAndWritesAtAnOffsetInTheBody) {
    ASSERT_EQ(LibFileCreate(path, 8, 3), LF_OK);
    int h = open(path, 1);
    ASSERT_EQ(store(h, "K", "0123456789"), LF_OK);
    LibFileEntry e = entryFor("K");
    ASSERT_EQ(LibFileFind(h, e), LF_OK);
    // Writing "ab" at offset 3 turns "0123456789" into "012ab56789"; four bytes from offset 2 are
    // then "2ab5".
    ASSERT_EQ(LibFileWriteData(h, e, 3, 2, "ab"), LF_OK);
    char part[4] = {};
    ASSERT_EQ(LibFileReadData(h, e, 2, 4, part), LF_OK);
    EXPECT_EQ(std::string(part, 4), "2ab5");
    EXPECT_EQ(LibFileReadData(h, e, 8, 100, part), LF_READ_FAILED);  // past the end
}

TEST_F(LibFile, HandleTableHoldsOneHundred) {
    ASSERT_EQ(LibFileCreate(path, 4, 3), LF_OK);
    std::vector<int> handles;
    for (int i = 0; i < kLibFileHandles; ++i) {
        // Opened shared, since an exclusive open would shut out the second one. Handles are table
        // indexes, given out from 0 upwards.
        handles.push_back(open(path, 1));
        EXPECT_EQ(handles.back(), i);
    }
    // The handle starts at 5 to show that a failed open overwrites it with -1.
    int readOnly = 0, h = 5;
    EXPECT_EQ(LibFileOpen(path, 1, 0, nullptr, readOnly, h), LF_NO_HANDLE);
    EXPECT_EQ(h, -1);
    ASSERT_EQ(LibFileClose(42), LF_OK);
    EXPECT_EQ(open(path, 1), 42);  // the lowest free slot
}

TEST_F(LibFile, ReadOnlyFallback) {
    ASSERT_EQ(LibFileCreate(path, 4, 3), LF_OK);
    FaultController ctl;
    ctl.refuseReadWrite = true;
    LibFileSetOpener(ctl.opener());
    int readOnly = 0, h = -1;
    ASSERT_EQ(LibFileOpen(path, 1, 0, nullptr, readOnly, h), LF_OK);
    EXPECT_EQ(readOnly, 1);
    LibFileEntry e = entryFor("K", 3);
    // "K" is not in the file, yet replace and delete below answer LF_READ_ONLY rather than
    // LF_NOT_FOUND: write access is checked before the key is looked up.
    EXPECT_EQ(LibFileInsert(h, e), LF_READ_ONLY);
    EXPECT_EQ(LibFileReplace(h, e), LF_READ_ONLY);
    EXPECT_EQ(LibFileDelete(h, e), LF_READ_ONLY);
    EXPECT_EQ(LibFileFind(h, e), LF_NOT_FOUND);
    EXPECT_EQ(header(h).capacity, 4);  // reading works, with read locks on a shared handle

    ctl.refuseAll = true;
    readOnly = 0;
    EXPECT_EQ(LibFileOpen(path, 1, 0, nullptr, readOnly, h), LF_OPEN_FAILED);
    EXPECT_EQ(h, -1);
    // Reading was the last mode tried, so the flag says 1 even though no handle came out. Callers
    // must check the result code before they use the flag.
    EXPECT_EQ(readOnly, 1);
}

// The owner's write bit decides, also for the superuser, whom the system would let write: a
// protected file opens for reading only and is never emptied by a create, and no file is
// made in a protected folder.
TEST_F(LibFile, ReadOnlyFileOnDisk) {
    ASSERT_EQ(LibFileCreate(path, 4, 3), LF_OK);
    ::chmod(path.c_str(), 0444);
    int readOnly = 0, h = -1;
    ASSERT_EQ(LibFileOpen(path, 0, 0, nullptr, readOnly, h), LF_OK);
    EXPECT_EQ(readOnly, 1);
    LibFileEntry e = entryFor("K", 3);
    EXPECT_EQ(LibFileInsert(h, e), LF_READ_ONLY);
    ASSERT_EQ(LibFileClose(h), LF_OK);
    const std::string before = readFile(path);
    // Asks for 8 slots where the file has 4, so a create that went through would show in the
    // comparison.
    EXPECT_EQ(LibFileCreate(path, 8, 3), LF_CREATE_FAILED);
    EXPECT_EQ(readFile(path), before);

    std::filesystem::create_directories(dir.file("locked"));
    ::chmod(dir.file("locked").c_str(), 0555);
    EXPECT_EQ(LibFileCreate(dir.file("locked/new.pt3"), 4, 3), LF_CREATE_FAILED);
    EXPECT_FALSE(std::filesystem::exists(dir.file("locked/new.pt3")));
}

// A file that is not whole is found out before its index is used: cut short, written over.
TEST_F(LibFile, CheckFindsAFileThatIsNotWhole) {
    const std::string whole = builtFile(10, 256);
    std::string unordered = whole;
    std::swap_ranges(unordered.begin() + 24 + 20, unordered.begin() + 24 + 64,
                     unordered.begin() + 24 + 64 + 20);  // the keys of slots 0 and 1 swapped
    std::string emptyKey = whole;
    // Slot 3 starts at 24 + 64 * 3 and its key 20 bytes further on; a zero as the first key byte
    // makes the key empty.
    emptyKey[24 + 64 * 3 + 20] = '\0';
    struct Case {
        const char* what;
        std::string bytes;
        LibFileResult result;
        std::string problem;
    };
    const Case cases[] = {
        {"whole", whole, LF_OK, ""},
        {"empty and whole", builtFile(0, 256), LF_OK, ""},
        {"cut in half", whole.substr(0, whole.size() / 2), LF_READ_FAILED,
         "the index of 256 slots ends at 16408, past the end of the file (" +
             std::to_string(whole.size() / 2) + " bytes)"},
        {"last body cut short", whole.substr(0, whole.size() - 1), LF_READ_FAILED,
         "slot 9: body of \"K00018\" (10 bytes at data offset 41) is not inside the file"},
        {"keys out of order", unordered, LF_READ_FAILED,
         "slot 1: key \"K00000\" does not follow \"K00002\""},
        {"an empty key", emptyKey, LF_READ_FAILED, "slot 3: empty key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.bytes);
        int h = open(path, 1);
        // Starts with leftover text, so the cases that pass prove that the check clears the
        // message.
        std::string problem = "old";
        EXPECT_EQ(LibFileCheck(h, problem), c.result);
        EXPECT_EQ(problem, c.problem);
        ASSERT_EQ(LibFileClose(h), LF_OK);
        EXPECT_EQ(readFile(path), c.bytes);  // only read
    }
    writeFile(path, whole.substr(0, 10));
    // The open succeeds although ten bytes cannot hold the 24-byte header; it is the check that
    // finds this out.
    int h = open(path, 0);
    std::string problem;
    EXPECT_EQ(LibFileCheck(h, problem), LF_READ_FAILED);
    EXPECT_EQ(problem, "the file (10 bytes) is shorter than the header of a library section file");
    LibFileClose(h);
}

// All these opens come from one process, so sharing has to be enforced between handles and not
// just between processes. An exclusive open shuts out both kinds; shared opens admit each other
// but keep an exclusive one out.
TEST_F(LibFile, SharingModesBetweenOpens) {
    ASSERT_EQ(LibFileCreate(path, 4, 3), LF_OK);
    int ro = 0, h = -1;
    int exclusive = open(path, 0);
    EXPECT_EQ(LibFileOpen(path, 0, 0, nullptr, ro, h), LF_OPEN_FAILED);
    // A failed open can leave the flag at 1, as ReadOnlyFallback shows, so it is reset before the
    // next attempt.
    ro = 0;
    EXPECT_EQ(LibFileOpen(path, 1, 0, nullptr, ro, h), LF_OPEN_FAILED);
    EXPECT_EQ(LibFileCreate(path, 4, 3), LF_CREATE_FAILED);  // never cut short under its owner
    ASSERT_EQ(LibFileClose(exclusive), LF_OK);

    int s1 = open(path, 1), s2 = open(path, 1);
    EXPECT_GE(s2, 0);
    ro = 0;
    EXPECT_EQ(LibFileOpen(path, 0, 0, nullptr, ro, h), LF_OPEN_FAILED);
    EXPECT_EQ(LibFileClose(s1), LF_OK);
}

TEST_F(LibFile, FailedCloseKeepsTheHandle) {
    ASSERT_EQ(LibFileCreate(path, 4, 3), LF_OK);
    FaultController ctl;
    LibFileSetOpener(ctl.opener());
    int h = open(path, 1);
    // The fault hits one close: the first attempt fails and the second goes through. The slot must
    // survive the failure, or the caller could not try again.
    ctl.arm({FaultOp::Close, 1});
    EXPECT_EQ(LibFileClose(h), LF_CLOSE_FAILED);
    // LibFileCachePages tells the two states apart: 0 is an open handle without a cache, -1 a
    // handle that is not open.
    EXPECT_EQ(LibFileCachePages(h), 0);  // still open
    EXPECT_EQ(LibFileClose(h), LF_OK);
    EXPECT_EQ(LibFileCachePages(h), -1);
}

TEST_F(LibFile, HandlesThatAreNotOpenAreRefused) {
    LibFileEntry e = entryFor("K");
    LibFileHeader hd;
    // 7 lies inside the table but is unused, -1 lies below it, and 100 is the first number past
    // its last slot, 99.
    EXPECT_EQ(LibFileFind(7, e), LF_SEEK_FAILED);
    EXPECT_EQ(LibFileReadHeader(-1, hd), LF_SEEK_FAILED);
    EXPECT_EQ(LibFileInsert(100, e), LF_SEEK_FAILED);
    EXPECT_EQ(LibFileClose(3), LF_CLOSE_FAILED);
}

TEST_F(LibFile, ReopenAfterExtendKeepsWorking) {
    LibFileSetReopenAfterExtend(true);
    ASSERT_EQ(LibFileCreate(path, 4, 3), LF_OK);
    // Starting from 4 slots, 40 inserts make the index grow several times. The handle number must
    // stay valid throughout, whatever happens to the file behind it.
    int h = open(path, 0);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(store(h, keyNumber(i), bodyFor(keyNumber(i), 20)), LF_OK);
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(fetch(h, keyNumber(i)), bodyFor(keyNumber(i), 20));
    }
    // Still exclusive after the reopens.
    int ro = 0, other = -1;
    EXPECT_EQ(LibFileOpen(path, 1, 0, nullptr, ro, other), LF_OPEN_FAILED);
}

// --- files that are not what they claim ---

struct BadFile {
    const char* name;
    std::string bytes;
    // Also the code expected from LibFileOpen in those cases where the open itself already fails.
    LibFileResult find;  // what looking up K00002 gives
};

std::vector<BadFile> badFiles() {
    std::mt19937 rng(11);
    std::string random(5000, '\0');
    for (char& c : random) {
        c = static_cast<char>(rng());
    }
    // 30 entries claimed, 10 present: the missing ones would lie in the first page.
    std::string claimsMore = SectionFileBuilder().capacity(100).claimCount(30).bytes();
    claimsMore.resize(24 + 64 * 10);
    std::string bodyPastEnd = builtFile(3, 8);
    // The three bodies take 1, 2 and 3 bytes, so the cut leaves only one byte of the last, K00004.
    // The index is untouched: K00002 and K00004 are both found, but reading the body of K00004
    // fails.
    bodyPastEnd.resize(bodyPastEnd.size() - 2);
    std::string negativeCapacity = SectionFileBuilder().capacity(0).bytes();
    // Overwrites the capacity field at byte 4 with -256 in two's complement. The builder is given
    // 0 instead, because it sizes its buffer from the capacity.
    putLe(negativeCapacity, 4, 0xffffff00u, 4);
    return {
        {"empty", "", LF_READ_FAILED},
        {"truncated", std::string("\x03\x00\x00\x01\x00\x00", 6), LF_READ_FAILED},
        {"random", random, LF_READ_FAILED},
        {"claims more entries than it holds", claimsMore, LF_READ_FAILED},
        {"count above capacity", SectionFileBuilder().capacity(2).claimCount(3).bytes(),
         LF_READ_FAILED},
        {"negative capacity", negativeCapacity, LF_READ_FAILED},
        {"index longer than the file", SectionFileBuilder().capacity(300).bytes().substr(0, 500),
         LF_NOT_FOUND},
        {"body past the end", bodyPastEnd, LF_OK},
    };
}

TEST_F(LibFile, BadFilesGiveResultCodes) {
    std::vector<unsigned char> cache(20000);
    for (const BadFile& bad : badFiles()) {
        for (int shared : {0, 1}) {
            for (bool cached : {false, true}) {
                SCOPED_TRACE(std::string(bad.name) + (shared ? " shared" : " exclusive") +
                             (cached ? " cached" : ""));
                // Written afresh for each combination, since an insert or delete in an earlier
                // round might have changed the bytes.
                writeFile(path, bad.bytes);
                int ro = 0, h = -1;
                LibFileResult opened = LibFileOpen(path, shared, cached ? cache.size() : 0,
                                                   cached ? cache.data() : nullptr, ro, h);
                if (opened != LF_OK) {
                    // Only an exclusive cached open reads the header at once.
                    EXPECT_TRUE(cached && !shared);
                    EXPECT_EQ(opened, bad.find);
                    EXPECT_EQ(h, -1);
                    // Each round closes its handle, so slot 0 is the one this open would have
                    // taken.
                    EXPECT_EQ(LibFileCachePages(0), -1);  // no slot left taken
                    continue;
                }
                LibFileEntry e = entryFor(keyNumber(2));
                EXPECT_EQ(LibFileFind(h, e), bad.find);
                LibFileEntry last = entryFor(keyNumber(4));
                std::vector<char> body(64);
                if (bad.find == LF_OK) {
                    ASSERT_EQ(LibFileFind(h, last), LF_OK);
                    EXPECT_EQ(LibFileReadData(h, last, 0, last.dataLength, body.data()),
                              LF_READ_FAILED);
                }
                LibFileEntry ins = entryFor("NEWKEY", 10);
                LibFileEntry del = entryFor(keyNumber(0));
                LibFileEntry rep = entryFor(keyNumber(0), 7);
                // A file with only a damaged body has a sound index, so changes to it are not
                // expected to fail. The others must refuse all three changes, even where the
                // look-up merely finds nothing.
                if (bad.find != LF_OK) {
                    EXPECT_NE(LibFileInsert(h, ins), LF_OK);
                    EXPECT_NE(LibFileDelete(h, del), LF_OK);
                    EXPECT_NE(LibFileReplace(h, rep), LF_OK);
                }
                EXPECT_EQ(LibFileClose(h), LF_OK);
            }
        }
    }
}

// An index of 300 slots ends at 24 + 64 * 300 = 19224, but the file stops at 500. A body appended
// there would land in slot 7, so the insert has to be refused with the file left as it was.
TEST_F(LibFile, FileShorterThanItsIndexIsNotExtended) {
    // Writing a body at "the end" of such a file would put it inside the index.
    std::string bytes = SectionFileBuilder().capacity(300).bytes().substr(0, 500);
    writeFile(path, bytes);
    int h = open(path, 1);
    LibFileEntry e = entryFor("K", 10);
    EXPECT_EQ(LibFileInsert(h, e), LF_READ_FAILED);
    EXPECT_EQ(readFile(path), bytes);
}

}  // namespace
}  // namespace qv::sectionfile::test
