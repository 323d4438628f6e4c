// The catalogue tool end to end: its writer's output read back by the program's loader, and
// the simulated layout application's catalogue built during the build.

#include <gtest/gtest.h>

#include "CatalogueWriter.h"
#include "TestSupport.h"
#include "catalogue/MessageCatalogue.h"
#include "support/CommandLineChecks.h"

namespace qv::qvmdb {
namespace {

using test::TempDir;
using test::writeFile;

// The tool's standard output followed by its standard error.
std::string runQvmdb(const std::vector<std::string>& args, int* exitCode) {
    // Joining both streams lets one string serve for results and for messages. The exit code is
    // stored unconditionally, so the pointer must not be null.
    test::ToolRun r = test::runTool(test::builtProgram("qvmdb"), args);
    *exitCode = r.exitCode;
    return r.out + r.err;
}

TEST(Qvmdb, BuildThenGetRoundTrips) {
    TempDir dir;
    // A source line is a number, a tab and the text. Comment and blank lines are skipped, the
    // numbers need not ascend, a trailing blank is kept and a text may be empty.
    writeFile(dir.file("src.txt"),
              "# comment\n\n26015\tCould not open %s\n1\ttrailing blank \n2\t\n115225\tLib%d\n");
    int rc = -1;
    runQvmdb({"build", dir.file("src.txt"), dir.file("c.mdb")}, &rc);
    ASSERT_EQ(rc, 0);
    // Texts print in the order asked for. Number 3 is not in the source, yet it gives an empty
    // line like the empty text of 2, and the status stays 0.
    std::string out = runQvmdb({"get", dir.file("c.mdb"), "26015", "1", "2", "3", "115225"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "Could not open %s\ntrailing blank \n\n\nLib%d\n");
}

TEST(Qvmdb, BadInputExitsTwoWithAMessage) {
    TempDir dir;
    int rc = -1;
    writeFile(dir.file("junk.mdb"), "short");
    std::string out = runQvmdb({"get", dir.file("junk.mdb"), "1"}, &rc);
    EXPECT_EQ(rc, 2);
    EXPECT_NE(out.find("not a message catalogue"), std::string::npos) << out;
    runQvmdb({"get", dir.file("missing.mdb"), "1"}, &rc);
    EXPECT_EQ(rc, 2);
    writeFile(dir.file("bad.txt"), "12 no tab\n");
    out = runQvmdb({"build", dir.file("bad.txt"), dir.file("x.mdb")}, &rc);
    EXPECT_EQ(rc, 2);
    // The message carries the source line number, here 1, between colons.
    EXPECT_NE(out.find(":1:"), std::string::npos) << out;
    // A number defined twice is refused; neither text wins.
    writeFile(dir.file("dup.txt"), "5\ta\n5\tb\n");
    runQvmdb({"build", dir.file("dup.txt"), dir.file("x.mdb")}, &rc);
    EXPECT_EQ(rc, 2);
    runQvmdb({}, &rc);
    EXPECT_EQ(rc, 2);
}

TEST(Qvmdb, AnswersHelpAndGivesTwoForAUsageError) {
    test::expectHelpAndUsageErrors(
        "qvmdb", {{"--help"}, {"get", "--help"}, {"build", "--help"}},
        {{}, {"frobnicate"}, {"get"}, {"build", "only-source"}, {"get", "c.mdb", "not-a-number"}});
}

TEST(Qvmdb, WriterRefusesWhatTheFormatCannotHold) {
    std::string bytes, error;
    // The limit lies between these two: 253 characters fit, 254 do not.
    EXPECT_FALSE(buildCatalogue({{1, std::string(254, 'x')}}, bytes, error));
    EXPECT_TRUE(buildCatalogue({{1, std::string(253, 'x')}}, bytes, error)) << error;
}

TEST(Qvmdb, SimulatedCatalogueHoldsTheLibraryListNames) {
    ASSERT_EQ(catalogue::LoadMessageCatalogueFrom(QV_BOARDWRIGHT_MDB), 0);
    EXPECT_FALSE(catalogue::GetMessageText(115224).empty());
    // Only the placeholders are pinned, so the wording may change as long as %d and %s remain.
    EXPECT_NE(catalogue::GetMessageText(115225).find("%d"), std::string::npos);
    EXPECT_NE(catalogue::GetMessageText(1499).find("%s"), std::string::npos);
    // The lookups take no catalogue object, so the loaded one is shared state and is closed before
    // another test runs.
    catalogue::CloseMessageCatalogue();
}

}  // namespace
}  // namespace qv::qvmdb
