/*
 * Checks the helpers that put entries into the import log, by reading back the file they produce.
 * Text goes from logText into the open log of the current host and raises its problem count;
 * endEntry closes a group of lines.
 */
#include "libtext/LogLines.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "libtext/ImportLog.h"

namespace qv::libtext {
namespace {

TEST(LogLines, EntriesAreCountedAndCut) {
    test::TempDir dir;
    libtext::PrintLogHost host(dir.path() + "/");
    auto* previous = libtext::setImportLogHost(&host);
    ASSERT_EQ(libtext::OpenImportLog(), 0);

    // A logText call starts with a newline and endEntry adds one more, which gives the blank line
    // between the two entries in the file.
    logText("Gate line does not match any gate form <\\00> ");
    logText("G7 1 x");
    endEntry();
    // 200 characters are cut to 139 in the file.
    logText(std::string(200, 'L'));
    // Three logText calls make three problems; endEntry does not count.
    EXPECT_EQ(libtext::importLogProblems(), 3);
    libtext::CloseImportLog();

    EXPECT_EQ(
        test::readFile(dir.file("rizoriz.err")),
        "\nGate line does not match any gate form <\\00> \nG7 1 x\n\n" + std::string(139, 'L'));

    // Nothing is written or counted while the log is closed.
    logText("lost");
    endEntry();
    // Closing keeps the count, so it can still be read afterwards.
    EXPECT_EQ(libtext::importLogProblems(), 3);
    EXPECT_EQ(test::readFile(dir.file("rizoriz.err")).find("lost"), std::string::npos);
    libtext::setImportLogHost(previous);
}

}  // namespace
}  // namespace qv::libtext
