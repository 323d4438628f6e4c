#pragma once
// Shared pieces of the engine tests: a fixture that resets the engine with short lock waits,
// and helpers that store and read whole bodies.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "sectionfile/LibFile.h"
#include "sectionfile/SectionFileBuilder.h"

namespace qv::sectionfile::test {

inline LibFileEntry entryFor(const std::string& key, int dataLength = 0, int flags = 0,
                             int byte63 = 0) {
    LibFileEntry e;
    EXPECT_TRUE(e.setKey(key)) << key;
    e.dataLength = dataLength;
    e.flags = static_cast<std::uint8_t>(flags);
    e.byte63 = static_cast<std::uint8_t>(byte63);
    return e;
}

// Insert, write the body, unlock: the calling order for storing a body.
inline LibFileResult store(int h, const std::string& key, const std::string& body, int flags = 0) {
    LibFileEntry e = entryFor(key, static_cast<int>(body.size()), flags);
    if (LibFileResult rc = LibFileInsert(h, e)) {
        return rc;
    }
    if (LibFileResult rc = LibFileWriteData(h, e, 0, e.dataLength, body.data())) {
        return rc;
    }
    return LibFileUnlockRecord(h, e);
}

// The body stored under `key`, or "<RESULT_NAME>".
inline std::string fetch(int h, const std::string& key) {
    LibFileEntry e = entryFor(key);
    if (LibFileResult rc = LibFileFind(h, e)) {
        return std::string("<") + LibFileResultName(rc) + ">";
    }
    std::string body(static_cast<std::size_t>(e.dataLength), '\0');
    if (LibFileResult rc = LibFileReadData(h, e, 0, e.dataLength, body.data())) {
        return std::string("<") + LibFileResultName(rc) + ">";
    }
    return body;
}

inline std::string keyNumber(int i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%05d", i);
    return key;
}

// A built file of `n` entries K00000, K00002, ... (even numbers, so odd ones fit between),
// with bodies of 1..90 bytes (every seventh without body).
inline std::string builtFile(int n, int capacity, int generation = 0) {
    SectionFileBuilder b;
    b.capacity(capacity).generation(generation);
    for (int i = 0; i < n; ++i) {
        std::string key = keyNumber(2 * i);
        b.add({key, i % 7 == 3 ? "" : bodyFor(key, 1 + i % 90), i % 256, 255 - i % 256});
    }
    return b.bytes();
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LibFileInit();
        LibFileSetOpener(nullptr);
        LibFileSetLockWait({3, std::chrono::milliseconds(20)});
        LibFileSetReopenAfterExtend(false);
        LibFileSetBatchTimes(std::chrono::milliseconds(100), std::chrono::milliseconds(5));
    }
    void TearDown() override {
        LibFileInit();
        LibFileSetOpener(nullptr);
    }

    // Opens `path` and expects success.
    int open(const std::string& path, int shared, unsigned char* cache = nullptr,
             std::int64_t cacheSize = 0) {
        int readOnly = 0, h = -1;
        EXPECT_EQ(LibFileOpen(path, shared, cacheSize, cache, readOnly, h), LF_OK) << path;
        return h;
    }

    LibFileHeader header(int h) {
        LibFileHeader hd;
        EXPECT_EQ(LibFileReadHeader(h, hd), LF_OK);
        return hd;
    }

    qv::test::TempDir dir;
    std::string path = dir.file("lib.pt3");
};

}  // namespace qv::sectionfile::test
