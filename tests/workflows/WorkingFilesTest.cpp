// The working files of a schematic, free file names, and the two design rules filters.

#include "workflows/WorkingFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "TestSupport.h"
#include "catalogue/MessageCatalogue.h"
#include "platform/Assert.h"
#include "platform/Files.h"
#include "support/FakeDesktop.h"
#include "support/ToolHost.h"

namespace qv::workflows {
namespace {

using test::TempDir;

// The working file is the project folder plus the schematic's file name up to its first dot plus
// the extension. "top.sch.1" therefore gives "top", not "top.sch", while "rev.2" in the folder is
// untouched.
TEST(WorkingFile, NameCutAtItsFirstDotInTheProjectFolder) {
    test::ToolHost host;
    schematic_client::VDClient& client = host.vd;
    // A dot in the folder stays: only the file name is cut.
    client.workDir = "/home/ann/rev.2/proj";
    client.schematicPath = "/home/ann/rev.2/proj/SCH/top.sch.1";
    EXPECT_EQ(WorkingFile(client, ".asc"), "/home/ann/rev.2/proj/top.asc");
    // A work folder that already ends in a slash must not produce a double one.
    client.workDir = "/home/ann/proj/";
    client.schematicPath = "/home/ann/proj/SCH/cpu.1";
    EXPECT_EQ(WorkingFile(client, ".eco"), "/home/ann/proj/cpu.eco");
}

// Trailing digits act as a counter whose width is kept, and the search starts after the base's own
// number: rev07 gives rev08, v0999 gives v1000. A name without digits starts at 01. From rev99 the
// next number, 100, needs a third digit, so there is no result.
TEST(UniqueFileName, CountsUpTheDigitsThatEndTheName) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    test::writeFile(d + "board01.asc", "");
    test::writeFile(d + "rev98.asc", "");
    test::writeFile(d + "rev99.asc", "");
    struct Case {
        std::string base;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {d + "board.pcb", d + "board02.asc"},  // board01.asc is taken
        {d + "fresh.pcb", d + "fresh01.asc"},
        {d + "rev07.pcb", d + "rev08.asc"},
        {d + "rev97.pcb", std::nullopt},  // 98 and 99 taken: nothing left of width 2
        {d + "rev99.pcb", std::nullopt},
        {d + "rev007.pcb", d + "rev008.asc"},
        {d + "v0999.pcb", d + "v1000.asc"},
        {d + "x" + std::string(19, '1') + ".pcb", std::nullopt},  // wider than any counter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UniqueFileName(c.base, ".asc"), c.result) << c.base;
    }
}

TEST(UniqueFileName, EmptyBaseIsInTheTemporaryFolder) {
    TempDir dir;
    // An empty base has no folder of its own, so the name is built in TMPDIR; pointing that at the
    // test's folder makes the expected path known.
    test::ScopedEnv tmp("TMPDIR", dir.path());
    EXPECT_EQ(UniqueFileName("", ".eco"), dir.path() + "/QRVANE01.eco");
    test::writeFile(dir.path() + "/QRVANE01.eco", "");
    EXPECT_EQ(UniqueFileName("", ".eco"), dir.path() + "/QRVANE02.eco");
}

// Where every number is taken, the user is told which folder is full and which names, in
// words and through the message service; nothing is reported as a broken precondition.
TEST(FreeFileName, AFullFolderIsNamed) {
    TempDir dir;
    test::ScopedEnv tmp("TMPDIR", dir.path() + "/tmp");
    std::filesystem::create_directories(dir.path() + "/tmp");
    // Fills both series from 01 to 99. The zero padding matters: "board1.asc" would not occupy the
    // name board01.asc, and the search would find it free.
    for (int n = 1; n <= 99; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d", n);
        test::writeFile(dir.path() + "/board" + name + ".asc", "");
        test::writeFile(dir.path() + "/tmp/QRVANE" + name + ".eco", "");
    }
    std::vector<std::string> reports;
    platform::AssertHook previous =
        platform::setAssertHook([&](const std::string& line) { reports.push_back(line); });
    struct Case {
        std::string base;
        std::string extension;
        std::string purpose;
        std::string message;
    };
    // The third case differs from the others: no rev file exists in the folder, but the number
    // after 99 does not fit in two digits. Its message therefore speaks of the digits and does not
    // ask the user to remove files.
    const Case cases[] = {
        {dir.path() + "/board.pcb", ".asc", "the layout export",
         "No free file name is left in the folder \"" + dir.path() +
             "\" for the layout export: board01.asc to board99.asc are all taken. Remove the "
             "ones no longer needed."},
        {"", ".eco", "a temporary ECO file",
         "No free file name is left in the folder \"" + dir.path() +
             "/tmp\" for a temporary ECO file: QRVANE01.eco to QRVANE99.eco are all taken. "
             "Remove the ones no longer needed."},
        {dir.path() + "/rev99.pcb", ".asc", "the layout export",
         "No free file name is left in the folder \"" + dir.path() +
             "\" for the layout export: no number of 2 digits follows the name rev99."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // A new desktop for each case, so texts() holds that case's message and nothing from the
        // one before.
        test::FakeDesktop desktop;
        EXPECT_EQ(FreeFileName(c.base, c.extension, c.purpose), std::nullopt);
        EXPECT_EQ(desktop.texts(), std::vector<std::string>{c.message});
    }
    platform::setAssertHook(previous);
    EXPECT_TRUE(reports.empty());

    test::FakeDesktop desktop;
    // Opens a single gap in the series. The search has to pass the taken names 01 to 56 and stop
    // at 57, with no message shown.
    std::filesystem::remove(dir.path() + "/board57.asc");
    EXPECT_EQ(FreeFileName(dir.path() + "/board.pcb", ".asc", "x"), dir.path() + "/board57.asc");
    EXPECT_TRUE(desktop.boxes.empty());
}

// The inner block ends the life of scratch, and its destructor does the removal; the checks have
// to stand after that closing brace.
TEST(ScratchFiles, RemovedWhenTheRunEndsUnlessKept) {
    TempDir dir;
    {
        ScratchFiles scratch;
        for (const char* name : {"export01.asc", "QRVANE01.eco", "shown.eco"}) {
            test::writeFile(dir.file(name), "x");
            scratch.add(dir.file(name));
        }
        // A name may be registered before its file exists, or without it ever being made, as when
        // a run stops early. Removing it must do no harm.
        scratch.add(dir.file("never-made.asc"));
        scratch.keep(dir.file("shown.eco"));
    }
    EXPECT_FALSE(platform::fileExists(dir.file("export01.asc")));
    EXPECT_FALSE(platform::fileExists(dir.file("QRVANE01.eco")));
    EXPECT_TRUE(platform::fileExists(dir.file("shown.eco")));
}

// A layout ASCII file with a rules block holding nested blocks, a line between the block's
// first line and its "{", and a very long line that must come through whole.
const std::string kLongLine = "NET LONG " + std::string(400, 'p');
// Built from kLongLine, which must stay defined above it, since globals of one source file are
// initialised in the order they are written. The second format line stands after the rules block,
// so the tests see whether such lines are recognised beyond the file's start.
const std::string kAsciiFile =
    "!QVDES-ASCII-DESIGN V1\n"
    "*UNITS* MILS\n"
    "*PARTS*\n"
    "U1 7400 DIP14\n"
    "*RULES*\n"
    "REMARK between the first line and the brace\n"
    "{\n"
    "CLEARANCE 8\n"
    "{\n"
    "NET CLK 12\n"
    "}\n"
    "WIDTH 10\n"
    "}\n"
    "*NETS*\n" +
    kLongLine + "\n" +
    "!QVDES-ASCII-DESIGN again\n"
    "*END*\n";

class RulesFilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal check works here because SetUp returns void; when it fails, the test body is not
        // run.
        ASSERT_EQ(catalogue::LoadMessageCatalogueFrom(QV_BOARDWRIGHT_MDB), 0);
        path = dir.file("board.asc");
    }
    TempDir dir;
    std::string path;
    test::FakeDesktop desktop;
};

// The block ends at the brace that matches its first one: the "}" after NET CLK closes the inner
// block, so WIDTH 10 is still kept. After the block, *NETS*, the long line and *END* go, but the
// second format line stays.
TEST_F(RulesFilterTest, KeepRulesOnlyKeepsTheFormatLinesAndTheWholeBlock) {
    test::writeFile(path, kAsciiFile);
    ASSERT_EQ(KeepRulesOnly(path), 1);
    EXPECT_EQ(test::readFile(path),
              "!QVDES-ASCII-DESIGN V1\n"
              "*UNITS* MILS\n"
              "*RULES*\n"
              "REMARK between the first line and the brace\n"
              "{\n"
              "CLEARANCE 8\n"
              "{\n"
              "NET CLK 12\n"
              "}\n"
              "WIDTH 10\n"
              "}\n"
              "!QVDES-ASCII-DESIGN again\n");
    EXPECT_FALSE(platform::fileExists(dir.file("ASCII.TMP")));
    EXPECT_TRUE(desktop.boxes.empty());
}

// The *RULES* line goes, the REMARK after it stays, and removal resumes at "{" and runs to its
// matching "}". The 409-character line has to come out uncut, so a fixed line buffer in the filter
// would show up here.
TEST_F(RulesFilterTest, RemoveRulesDropsTheBlockButNotTheLinesBeforeItsBrace) {
    test::writeFile(path, kAsciiFile);
    ASSERT_EQ(RemoveRules(path), 1);
    EXPECT_EQ(test::readFile(path),
              "!QVDES-ASCII-DESIGN V1\n"
              "*UNITS* MILS\n"
              "*PARTS*\n"
              "U1 7400 DIP14\n"
              "REMARK between the first line and the brace\n"
              "*NETS*\n" +
                  kLongLine + "\n" +
                  "!QVDES-ASCII-DESIGN again\n"
                  "*END*\n");
    EXPECT_FALSE(platform::fileExists(dir.file("ASCII.TMP")));
}

TEST_F(RulesFilterTest, FilesThatCannotBeOpenedOrAreEmpty) {
    // A missing file: message 127 with its path, nothing made.
    EXPECT_EQ(KeepRulesOnly(dir.file("none.asc")), 0);
    EXPECT_EQ(RemoveRules(dir.file("none.asc")), 0);
    // The desktop is not cleared within this test, so the counts add up: two boxes from the
    // missing file, then a third, found at index 2, from the blocked temporary file.
    ASSERT_EQ(desktop.boxes.size(), 2u);
    EXPECT_EQ(desktop.boxes[0].text, "Could not open file \"" + dir.file("none.asc") + "\"");
    EXPECT_EQ(desktop.boxes[0].icon, shell::BoxIcon::Exclamation);
    // The temporary file cannot be made: a folder of that name stands in its way.
    test::writeFile(path, kAsciiFile);
    ASSERT_TRUE(platform::ensureDirectory(dir.file("ASCII.TMP")));
    EXPECT_EQ(RemoveRules(path), 0);
    ASSERT_EQ(desktop.boxes.size(), 3u);
    EXPECT_EQ(desktop.boxes[2].text, "Could not open file \"" + dir.file("ASCII.TMP") + "\"");
    // A failure to make the temporary file must leave the user's design exactly as it was.
    EXPECT_EQ(test::readFile(path), kAsciiFile);
    // Takes the obstacle away, so the empty-file case is not stopped by the same error and the
    // last check can tell whether a temporary file was left behind.
    std::filesystem::remove(dir.file("ASCII.TMP"));
    // An empty file has no first line to keep.
    test::writeFile(path, "");
    EXPECT_EQ(KeepRulesOnly(path), 0);
    EXPECT_FALSE(platform::fileExists(dir.file("ASCII.TMP")));
}

}  // namespace
}  // namespace qv::workflows
