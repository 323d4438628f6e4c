// What the library set and the item store report when the section file engine fails under
// them.

#include <gtest/gtest.h>

#include "libdb/LibraryTestSupport.h"
#include "libtext/RecordEncoding.h"
#include "libtext/RecordWriter.h"
#include "sectionfile/FaultyEngineFile.h"

namespace qv::libdb {
namespace {

using libtext::kPartTypes;
using sectionfile::test::FaultController;
using sectionfile::test::FaultOp;
using test::findEntry;
using test::LibraryWorld;
using test::partType;

// Runs a library set on files that can be made to fail. The fault opener goes in before the set
// exists, so that the files the set opens pass through it, and P1 is stored so that the section is
// open when a test begins.
class LibraryFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = sectionfile::LibFileSetOpener(faults_.opener());
        set_ = std::make_unique<LibrarySet>();
        set_->LoadLibraryList();
        ASSERT_EQ(set_->CreateLibrary("lib", world_.libs), 0);
        auto r = partType("P1");
        ASSERT_EQ(InsertItem(*set_, 0, kPartTypes, *r), 0);
    }
    void TearDown() override {
        // Disarmed first, so that a fault still waiting cannot hit the closing of the set. The set
        // goes before the opener is put back, while its files still depend on the controller.
        faults_.disarm();
        set_.reset();
        sectionfile::LibFileSetOpener(previous_);
    }

    LibraryWorld world_;
    FaultController faults_;
    sectionfile::EngineFileOpener previous_;
    std::unique_ptr<LibrarySet> set_;
};

// The handle is dropped even though the close failed. CloseAllLibraries therefore finds nothing
// left to close and returns 0.
TEST_F(LibraryFaultTest, FailedCloseIsReportedAndTheHandleLetGo) {
    ASSERT_NE(set_->handle(0, kPartTypes), -1);
    faults_.arm({FaultOp::Close, 1, false});
    EXPECT_EQ(set_->CloseLibrary(0), -2);
    EXPECT_TRUE(faults_.fired);
    EXPECT_EQ(libtext::libraryErrorText(), "Could not close library file");
    EXPECT_EQ(set_->handle(0, kPartTypes), -1);
    EXPECT_EQ(set_->CloseAllLibraries(), 0);
}

TEST_F(LibraryFaultTest, FailedBodyWriteIsReportedWithTheKey) {
    const int h = set_->handle(0, kPartTypes);
    auto r = partType("P2");
    sectionfile::LibFileEntry entry;
    entry.setKey("P2");
    entry.dataLength = static_cast<std::int32_t>(libtext::encodedSize(*r));
    // The entry is inserted by hand, with its length already set, before the fault is armed. The
    // failing write is then the one for the body and not one for the index.
    ASSERT_EQ(sectionfile::LibFileInsert(h, entry), sectionfile::LF_OK);
    faults_.arm({FaultOp::Write, 1, true});
    EXPECT_EQ(libtext::writeRecord(h, *r, entry), -2);
    EXPECT_TRUE(faults_.fired);
    EXPECT_EQ(libtext::libraryErrorText(), "Error writing library file < P2 >");
    // The entry stays with its (zero) body, as the engine leaves it.
    EXPECT_NE(findEntry(h, "P2").position, -1);
}

TEST_F(LibraryFaultTest, FailedHeaderReadWhileOpeningNamesThePath) {
    // A section that is already open would not read its header again, so it is closed before the
    // fault is armed.
    ASSERT_EQ(set_->CloseAllLibraries(), 0);
    faults_.arm({FaultOp::Read, 1, true});
    EXPECT_EQ(set_->OpenSection(0, kPartTypes, false), -2);
    // The error text is cut at a fixed length and the folder's path may be long, so the expected
    // text is cut the same way.
    EXPECT_EQ(libtext::libraryErrorText(),
              ("Could not open library section file < " + world_.libs + "lib.pt3 >")
                  .substr(0, libtext::kAppendedTextMax));
    EXPECT_EQ(set_->handle(0, kPartTypes), -1);
    // The handle was given back: the engine can open the file again.
    EXPECT_EQ(set_->OpenSection(0, kPartTypes, false), 1);
}

}  // namespace
}  // namespace qv::libdb
