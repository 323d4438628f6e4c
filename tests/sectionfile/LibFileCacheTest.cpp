/*
 * Checks the page cache behind a file handle: how many pages a caller's block yields, and whether
 * lookups through the cache still agree with the file once the index has changed. Random edits go
 * through one exclusive handle and are mirrored in a map, while another test lets an uncached
 * writer change the file under a cached shared reader. Both compare the handle with bytes read
 * straight from disk, so a stale page shows up, and so does an edit that never reached the file.
 */
#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "sectionfile/EngineTestSupport.h"

namespace qv::sectionfile::test {
namespace {

using qv::test::readFile;

class LibFileCache : public EngineTest {};

TEST_F(LibFileCache, PagesPerBlockSize) {
    ASSERT_EQ(LibFileCreate(path, 8, 3), LF_OK);
    // One byte decides between no cache and two pages: 8231 gives 0 and 8232 gives 2. The further
    // 2008 bytes of 10240 buy no third page.
    struct Case {
        std::int64_t size;
        int pages;
    } cases[] = {{8231, 0}, {8232, 2}, {10240, 2}, {102400, 24}};
    for (const Case& c : cases) {
        std::vector<unsigned char> block(static_cast<std::size_t>(c.size));
        int h = open(path, 1, block.data(), c.size);
        EXPECT_EQ(LibFileCachePages(h), c.pages) << c.size;
        LibFileClose(h);
    }
    std::vector<unsigned char> a(10240), b(10240);
    int h = open(path, 0, a.data(), a.size());
    EXPECT_EQ(LibFileAttachCache(h, b.data(), b.size()), LF_CACHE_IN_USE);
}

// Every entry the handle finds, and every body it reads, matches the file's own bytes.
void expectHandleMatchesFile(int h, const std::string& path) {
    // The file is read past the handle, so edits must already have been written out even while an
    // exclusive handle is open. A failed ASSERT ends this helper but not the test that called it.
    ParsedFile f = parseSectionFile(readFile(path));
    LibFileHeader hd;
    ASSERT_EQ(LibFileReadHeader(h, hd), LF_OK);
    EXPECT_EQ(hd.count, f.count);
    EXPECT_EQ(hd.capacity, f.capacity);
    EXPECT_EQ(hd.generation, f.generation);
    EXPECT_EQ(hd.deadBytes, f.deadBytes);
    for (std::size_t i = 0; i < f.entries.size(); ++i) {
        const ParsedEntry& p = f.entries[i];
        LibFileEntry e = entryFor(p.key);
        ASSERT_EQ(LibFileFind(h, e), LF_OK) << p.key;
        EXPECT_EQ(e.position, static_cast<std::int32_t>(i));
        // The parser counts body offsets from the start of the data area, the handle from the
        // start of the file. With capacity 8 the data area begins at 24 + 64 * 8 = 536.
        EXPECT_EQ(e.dataOffset, 24 + 64 * f.capacity + p.dataOffset);
        EXPECT_EQ(fetch(h, p.key), p.body) << p.key;
    }
}

class LibFileCacheSizes : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(LibFileCacheSizes, ExclusiveCacheStaysCoherentThroughInsertsMovesAndGrowth) {
    ASSERT_EQ(LibFileCreate(path, 8, 3), LF_OK);
    std::vector<unsigned char> block(static_cast<std::size_t>(GetParam()));
    int h = open(path, 0, block.data(), GetParam());
    // The fixed seed replays the same edits on each run, roughly 70% inserts, 20% replaces and 10%
    // deletes.
    std::mt19937 rng(3);
    std::map<std::string, std::string> model;
    for (int step = 0; step < 700; ++step) {
        std::string key = keyNumber(static_cast<int>(rng() % 900));
        int action = static_cast<int>(rng() % 10);
        if (action < 7) {
            std::string body = bodyFor(key + std::to_string(step), rng() % 700);
            LibFileResult rc = store(h, key, body);
            ASSERT_EQ(rc, model.count(key) ? LF_DUPLICATE : LF_OK);
            // After LF_DUPLICATE emplace keeps the old body, just as the file must.
            model.emplace(key, body);
        } else if (action < 9) {
            std::string body = bodyFor(key + "r" + std::to_string(step), rng() % 900);
            LibFileEntry e = entryFor(key, static_cast<int>(body.size()));
            LibFileResult rc = LibFileReplace(h, e);
            ASSERT_EQ(rc, model.count(key) ? LF_OK : LF_NOT_FOUND);
            if (rc == LF_OK) {
                ASSERT_EQ(LibFileWriteData(h, e, 0, e.dataLength, body.data()), LF_OK);
                ASSERT_EQ(LibFileUnlockRecord(h, e), LF_OK);
                model[key] = body;
            }
        } else {
            LibFileEntry e = entryFor(key);
            ASSERT_EQ(LibFileDelete(h, e), model.count(key) ? LF_OK : LF_NOT_FOUND);
            model.erase(key);
        }
        if (step % 100 == 99) {
            expectHandleMatchesFile(h, path);
        }
    }
    expectHandleMatchesFile(h, path);
    // Handle and file could agree and both be wrong, so the file is also held against the model.
    ParsedFile f = parseSectionFile(readFile(path));
    ASSERT_EQ(f.entries.size(), model.size());
    for (const ParsedEntry& p : f.entries) {
        EXPECT_EQ(p.body, model.at(p.key));
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, LibFileCacheSizes, ::testing::Values(10240, 102400));

TEST_F(LibFileCache, SharedCacheDropsPagesWhenAnotherHandleChangesTheIndex) {
    ASSERT_EQ(LibFileCreate(path, 8, 3), LF_OK);
    std::vector<unsigned char> block(10240);
    int reader = open(path, 1, block.data(), block.size());
    int writer = open(path, 1);
    ASSERT_EQ(store(writer, "M", "first"), LF_OK);
    EXPECT_EQ(fetch(reader, "M"), "first");  // pages now cached by the reader

    // Entries in front of M shift it, and M's body moves to the end of the file.
    for (const char* k : {"A", "B", "C"}) {
        ASSERT_EQ(store(writer, k, k), LF_OK);
    }
    LibFileEntry e = entryFor("M", 11);
    ASSERT_EQ(LibFileReplace(writer, e), LF_OK);
    ASSERT_EQ(LibFileWriteData(writer, e, 0, 11, "second body"), LF_OK);
    ASSERT_EQ(LibFileUnlockRecord(writer, e), LF_OK);

    LibFileEntry seen = entryFor("M");
    ASSERT_EQ(LibFileFind(reader, seen), LF_OK);
    // M began in slot 0 and the three smaller keys pushed it to 3; a reader still using its old
    // pages would miss that.
    EXPECT_EQ(seen.position, 3);
    EXPECT_EQ(seen.dataOffset, e.dataOffset);
    EXPECT_EQ(fetch(reader, "M"), "second body");
    EXPECT_EQ(fetch(reader, "B"), "B");

    LibFileEntry gone = entryFor("B");
    ASSERT_EQ(LibFileDelete(writer, gone), LF_OK);
    EXPECT_EQ(fetch(reader, "B"), "<LF_NOT_FOUND>");
    expectHandleMatchesFile(reader, path);
}

}  // namespace
}  // namespace qv::sectionfile::test
