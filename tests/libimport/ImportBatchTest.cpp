// An import stores its part types through batches of the library engine: the library it
// leaves against the same part types stored one import each, look-ups of part types the batch
// holds, a failed commit, and four processes importing into one shared library at once.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "libimport/ImportFixture.h"
#include "libimport/LibraryPartsImport.h"
#include "sectionfile/FaultyEngineFile.h"
#include "sectionfile/SectionFileBuilder.h"

namespace qv::libimport {
namespace {

using sectionfile::test::parseSectionFile;

// A section file's bytes without its generation and the stamps of its entries.
std::string withoutGenerations(std::string bytes) {
    sectionfile::test::ParsedFile f = parseSectionFile(bytes);
    std::fill_n(bytes.begin() + 16, 4, '\0');
    for (std::int64_t slot = 0; slot < f.count; ++slot) {
        std::fill_n(bytes.begin() + 24 + 64 * slot + 12, 4, '\0');
    }
    return bytes;
}

std::vector<std::string> keysOf(const std::string& bytes) {
    std::vector<std::string> keys;
    for (const auto& e : parseSectionFile(bytes).entries) {
        keys.push_back(e.key);
    }
    return keys;
}

// Part types, one text each: names in no order, some twice with another decal, alias
// prefixes whose names collide with part types and with each other, a rejected one.
std::vector<std::string> partTypes() {
    std::vector<std::string> items;
    std::mt19937 rng(77);
    for (int i = 0; i < 160; ++i) {
        int n = static_cast<int>(rng() % 70);
        std::string decal = "D" + std::to_string(i);
        switch (rng() % 10) {
            case 0:
                items.push_back("\\" + std::to_string(n) + " " + decal + " I TTL 1\n@?4LS 74F\n");
                break;
            case 1:
                items.push_back("54LS" + std::to_string(n) + " " + decal + " I\n");
                break;
            case 2:
                items.push_back("BAD" + std::to_string(n) + " " + decal + " X\n");  // unit X
                break;
            default:
                items.push_back("P" + std::to_string(n) + " " + decal + " M UND 0 1\nG0 2\n1 2\n");
                break;
        }
    }
    return items;
}

class ImportBatches : public test::ImportFixture {
  protected:
    void SetUp() override {
        ImportFixture::SetUp();
        libdb::LibrarySet set;
        set.LoadLibraryList();
        ASSERT_EQ(set.CreateLibrary("one", libFolder), 0);
    }
    void TearDown() override {
        sectionfile::LibFileSetBatchTimes(std::chrono::milliseconds(100),
                                          std::chrono::milliseconds(5));
        ImportFixture::TearDown();
    }
    std::string onePt3() const { return libFolder + "one.pt3"; }

    // Opens every library of the list shared (1) or exclusively (0) from now on.
    void openShared(int shared) {
        libdb::LibrarySet set;
        set.LoadLibraryList();
        for (int place = 0; place < set.LibraryCount(); ++place) {
            set.SetLibraryFlags(place, 1, shared);
        }
        set.WriteLibraryList();
    }
};

// The whole file in one import, and each part type in an import of its own (so in a batch of
// its own): the same results and the same library but for generations and stamps.
TEST_F(ImportBatches, OneImportLeavesTheLibraryOfAnImportPerPartType) {
    const std::vector<std::string> items = partTypes();
    std::string whole;
    for (const std::string& item : items) {
        whole += item + "\n";
    }
    // Shared, the import commits a batch every 2 ms or so; exclusive, it is one batch.
    sectionfile::LibFileSetBatchTimes(std::chrono::milliseconds(2), std::chrono::milliseconds(0));
    for (auto [mode, shared] : {std::pair{libdb::STORE_OVERWRITE, 0},
                                {libdb::STORE_KEEP, 0},
                                {libdb::STORE_ASK, 0},
                                {libdb::STORE_OVERWRITE, 1},
                                {libdb::STORE_KEEP, 1}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << " shared " << shared);
        openShared(shared);
        for (const std::string& file : {pt3(), onePt3()}) {
            ASSERT_EQ(sectionfile::LibFileCreate(file, 256, 3), sectionfile::LF_OK);
        }
        desktop.boxes.clear();
        const int stored = LoadLibraryParts(asciiFile(whole), libraryName(), mode).stored;
        const std::size_t questions = desktop.boxes.size();
        int storedOneByOne = 0;
        for (const std::string& item : items) {
            storedOneByOne += LoadLibraryParts(asciiFile(item), libFolder + "one", mode).stored;
        }
        EXPECT_EQ(stored, storedOneByOne);
        EXPECT_EQ(desktop.boxes.size(), 2 * questions);
        EXPECT_EQ(questions > 0, mode == libdb::STORE_ASK);
        const std::string batched = test::readFile(pt3()), single = test::readFile(onePt3());
        EXPECT_GT(keysOf(batched).size(), 60u);
        EXPECT_EQ(keysOf(batched), keysOf(single));
        EXPECT_TRUE(withoutGenerations(batched) == withoutGenerations(single));
    }
}

// Part types the import stored a moment ago are seen by the store mode: kept, replaced, or
// asked about, as a part type that was in the library before.
TEST_F(ImportBatches, APartTypeTwiceInOneFileMeetsItsFirstCopy) {
    const std::string file = asciiFile("P FIRST I\n\nQ D I\n\nP SECOND I\n");
    struct Case {
        int mode;
        int answer;
        int stored;
        std::string decal;
    } cases[] = {
        {libdb::STORE_KEEP, 0, 2, "FIRST"},
        {libdb::STORE_OVERWRITE, 0, 3, "SECOND"},
        {libdb::STORE_ASK, shell::kIdNo, 2, "FIRST"},
        {libdb::STORE_ASK, shell::kIdYes, 3, "SECOND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.answer);
        ASSERT_EQ(sectionfile::LibFileCreate(pt3(), 256, 3), sectionfile::LF_OK);
        desktop.boxes.clear();
        desktop.answers = {c.answer};
        EXPECT_EQ(LoadLibraryParts(file, libraryName(), c.mode).stored, c.stored);
        EXPECT_NE(storedBody("P").find(c.decal), std::string::npos);
        EXPECT_FALSE(storedBody("Q").empty());
        EXPECT_EQ(desktop.boxes.size(), c.mode == libdb::STORE_ASK ? 1u : 0u);
    }
}

TEST_F(ImportBatches, FailedCommitTakesItsPartTypesBackOut) {
    sectionfile::test::FaultController faults;
    sectionfile::EngineFileOpener previous = sectionfile::LibFileSetOpener(faults.opener());
    // Three part types into the empty library: the commit writes three entries from slot 0.
    faults.arm({sectionfile::test::FaultOp::Write, 1, false,
                [](std::int64_t pos, std::int64_t size) { return pos == 24 && size == 3 * 64; }});
    LibraryPartsOutcome outcome =
        LoadLibraryParts(asciiFile("A D I\n\nB D I\n\nC D I\n"), libraryName(), libdb::STORE_KEEP);
    EXPECT_TRUE(faults.fired);
    sectionfile::LibFileSetOpener(previous);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.stored, 0);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].text, "Error writing library file < A >");
    const std::string bytes = test::readFile(pt3());
    EXPECT_EQ(parseSectionFile(bytes).count, 0);
    test::ToolRun check = test::runTool(test::builtProgram("qvlib"), {"check", pt3()});
    EXPECT_EQ(check.out, "ok\n");

    // The next import stores them.
    desktop.boxes.clear();
    EXPECT_EQ(
        LoadLibraryParts(asciiFile("A D I\n\nB D I\n\nC D I\n"), libraryName(), libdb::STORE_KEEP)
            .stored,
        3);
    EXPECT_TRUE(desktop.boxes.empty());
}

// Four processes import part types of their own into one shared library at the same time, in
// batches that hold the header for 20 ms, each waiting for a lock ten times 50 ms at most:
// every part type is there afterwards, the file is sound, and no process gave up waiting.
// (A process that took the lock again as soon as its batch was committed would keep the
// others out until its import was done.)
TEST_F(ImportBatches, FourProcessesImportIntoOneSharedLibraryAtOnce) {
    constexpr int kParts = 2000;
    std::vector<std::string> files;
    for (int c = 0; c < 4; ++c) {
        std::string text;
        for (int i = 0; i < kParts; ++i) {
            // Names of the four interleave, so every commit merges into the middle.
            text += "P" + std::to_string(i) + "C" + std::to_string(c) + " DIP" + std::to_string(c) +
                    " I UND 0 1\nG0 2\n1 2\n\n";
        }
        files.push_back(asciiFile(text, "parts" + std::to_string(c) + ".txt"));
    }
    openShared(1);
    std::vector<pid_t> children;
    for (int c = 0; c < 4; ++c) {
        pid_t pid = ::fork();
        if (pid == 0) {
            sectionfile::LibFileInit();
            sectionfile::LibFileSetLockWait({10, std::chrono::milliseconds(50)});
            sectionfile::LibFileSetBatchTimes(std::chrono::milliseconds(20),
                                              std::chrono::milliseconds(5));
            LibraryPartsOutcome outcome =
                LoadLibraryParts(files[c], libraryName(), libdb::STORE_OVERWRITE);
            ::_exit(outcome.stored == kParts && desktop.boxes.empty() ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    test::ToolRun check = test::runTool(test::builtProgram("qvlib"), {"check", pt3()});
    EXPECT_EQ(check.out, "ok\n");
    std::vector<std::string> keys = keysOf(test::readFile(pt3()));
    EXPECT_EQ(keys.size(), 4u * kParts);
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < kParts; i += 37) {
            std::string key = "P" + std::to_string(i) + "C" + std::to_string(c);
            EXPECT_NE(storedBody(key).find("DIP" + std::to_string(c)), std::string::npos) << key;
        }
    }
}

}  // namespace
}  // namespace qv::libimport
