#include "libtext/LogLines.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "libdb/ImportLog.h"

namespace qv::libtext {
namespace {

TEST(LogLines, EntriesAreCountedAndCut) {
    test::TempDir dir;
    libdb::PrintLogHost host(dir.path() + "/");
    auto* previous = libdb::setImportLogHost(&host);
    ASSERT_EQ(libdb::OpenImportLog(), 0);

    logText("Gate line does not match any gate form <\\00> ");
    logText("G7 1 x");
    endEntry();
    logText(std::string(200, 'L'));
    EXPECT_EQ(libdb::importLogProblems(), 3);
    libdb::CloseImportLog();

    EXPECT_EQ(
        test::readFile(dir.file("rizoriz.err")),
        "\nGate line does not match any gate form <\\00> \nG7 1 x\n\n" + std::string(139, 'L'));

    // Nothing is written or counted while the log is closed.
    logText("lost");
    endEntry();
    EXPECT_EQ(libdb::importLogProblems(), 3);
    EXPECT_EQ(test::readFile(dir.file("rizoriz.err")).find("lost"), std::string::npos);
    libdb::setImportLogHost(previous);
}

}  // namespace
}  // namespace qv::libtext
