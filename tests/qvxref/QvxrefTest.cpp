/*
 * Checks the listing of a cross reference file at two levels: the function that builds the lines
 * from a loaded table, and the built qvxref program. Both are held to the same expected text, so
 * they cannot drift apart. The remaining tests fix the exit statuses: 0 for a listing, even an
 * empty one, 2 for a usage error or a file that cannot be opened, 1 for output that fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>

#include "TestSupport.h"
#include "XrefListing.h"
#include "support/CommandLineChecks.h"

namespace qv::tools {
namespace {

// U1 has two instances on different sheets, J1 has none, NC has no pin, and VCC is called +5V in
// the schematic.
const char* const kFile =
    "Net_Cross_Reference\nGND GND\nVCC \"+5V\"\nNC SPARE\nEnd_Net_Cross_Reference\n"
    "Pin_Cross_Reference\n"
    "( U1\n ( x \"$1I12\"\n  ( 1 GND )\n )\n ( x \"$3I40\"\n  ( 3 GND )\n )\n)\n"
    "( C2\n ( x \"$1I7\"\n  ( 1 \"VCC\" )\n )\n)\n"
    "( J1\n)\n"
    "End_Pin_Cross_Reference\n";

// L lines lead from layout to schematic names, S lines back. The number after @ is the sheet, -1
// for NC, which no pin places. Sorting compares bytes, so kind 12 precedes 5, and $ precedes + and
// the letters.
const char* const kListing =
    "L\t12\tC2.1\t$1I7.1@1\n"
    "L\t12\tU1.1\t$1I12.1@1\n"
    "L\t12\tU1.3\t$3I40.3@3\n"
    "L\t5\tGND\tGND@1 GND@3\n"
    "L\t5\tNC\tSPARE@-1\n"
    "L\t5\tVCC\t+5V@1\n"
    "L\t7\tC2\t$1I7@1\n"
    "L\t7\tJ1\t\n"
    "L\t7\tU1\t$1I12@1 $3I40@3\n"
    "S\t$1I12\tU1\n"
    "S\t$1I12.1\tU1.1\n"
    "S\t$1I7\tC2\n"
    "S\t$1I7.1\tC2.1\n"
    "S\t$3I40\tU1\n"
    "S\t$3I40.3\tU1.3\n"
    "S\t+5V\tVCC\n"
    "S\tGND\tGND\n"
    "S\tSPARE\tNC\n";

TEST(Qvxref, ListsBothTablesSortedBytewise) {
    test::TempDir dir;
    test::writeFile(dir.file("top.PXR"), kFile);
    crossprobe::CrossTable table;
    ASSERT_TRUE(table.load(dir.file("top.PXR")));
    std::string joined;
    for (const auto& line : crossReferenceListing(table)) {
        joined += line + "\n";
    }
    EXPECT_EQ(joined, kListing);
}

TEST(Qvxref, ProgramPrintsTheListingAndFailsOnAFileItCannotOpen) {
    test::TempDir dir;
    test::writeFile(dir.file("top.PXR"), kFile);
    const std::string qvxref = test::builtProgram("qvxref");
    test::ToolRun r = test::runTool(qvxref, {dir.file("top.PXR")});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kListing);

    r = test::runTool(qvxref, {dir.file("none.PXR")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qvxref: cannot open " + dir.file("none.PXR") + "\n");

    // An empty file is a table without entries, not an error.
    test::writeFile(dir.file("empty.PXR"), "");
    r = test::runTool(qvxref, {dir.file("empty.PXR")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

TEST(Qvxref, AnswersHelpAndGivesTwoForAUsageError) {
    test::TempDir dir;
    test::writeFile(dir.file("top.PXR"), kFile);
    // Help wins even after a valid file name.
    test::expectHelpAndUsageErrors(
        "qvxref", {{"--help"}, {"-h"}, {dir.file("top.PXR"), "--help"}},
        {{}, {dir.file("top.PXR"), "second"}, {"--bogus", dir.file("top.PXR")}});
    test::ToolRun r = test::runTool(test::builtProgram("qvxref"), {});
    EXPECT_NE(r.err.find("FILE is required"), std::string::npos) << r.err;
}

// Exit status 1: the file was read but the listing could not be written in full.
TEST(Qvxref, ListingThatCannotBeWrittenExitsOne) {
    // Writes to this device fail as if the disk were full; systems without it skip the test.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    test::TempDir dir;
    test::writeFile(dir.file("top.PXR"), kFile);
    // A shell is needed for the redirection; the quotes keep paths with spaces whole.
    const std::string command =
        "'" + test::builtProgram("qvxref") + "' '" + dir.file("top.PXR") + "' > /dev/full";
    int status = std::system(command.c_str());
    // The status from system is encoded, and its exit code is valid only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace qv::tools
