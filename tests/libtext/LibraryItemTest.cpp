/*
 * Checks how a library item splits a full name, passes the request to the bound store and keeps
 * the resulting status and library name. Two fake functions take the place of the store: they
 * append what they were asked to gCalls and return gAnswer, where 0 means success. The binding is
 * global, so the fixture saves it, installs the fakes and clears both globals before a test, then
 * restores the binding afterwards.
 */
#include "libtext/LibraryItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Assert.h"

namespace qv::libtext {
namespace {

// A store that records what it was asked and answers from the test.
struct Call {
    std::string library;
    std::string item;
    int mode;
};
std::vector<Call> gCalls;
int gAnswer = 0;

// The section and the record are ignored; these tests look at names, mode and status.
int fakeStore(const std::string& library, const std::string& item, LibrarySection, PartTypeRecord&,
              int mode) {
    gCalls.push_back({library, item, mode});
    return gAnswer;
}

int fakeLocate(const std::string& library, const std::string& item, LibrarySection,
               std::string* out) {
    // Mode -1 marks a locate call, which has no mode of its own.
    gCalls.push_back({library, item, -1});
    // A caller may ask without wanting the library name, as the second find below does.
    if (out != nullptr) {
        *out = "FOUNDLIB";
    }
    return gAnswer;
}

class LibraryItemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = libraryStoreBinding();
        bindLibraryStore({&fakeStore, &fakeLocate});
        gCalls.clear();
        gAnswer = 0;
    }
    void TearDown() override { bindLibraryStore(saved_); }

    LibraryStoreBinding saved_;
};

TEST_F(LibraryItemTest, StartsAsPartTypeWithFreshRecord) {
    LibraryItem item;
    EXPECT_EQ(item.section(), kPartTypes);
    EXPECT_EQ(item.status(), 0);
    EXPECT_EQ(item.libraryName(), "");
    EXPECT_EQ(item.record().units, 'I');
}

TEST_F(LibraryItemTest, StoreUsesNamedLibraryThenRemembersIt) {
    LibraryItem item;
    EXPECT_TRUE(item.store("Lib1:ic7400", 0));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].library, "Lib1");
    // The item name is turned to upper case, while the library name keeps its spelling.
    EXPECT_EQ(gCalls[0].item, "IC7400");
    EXPECT_EQ(gCalls[0].mode, 0);
    EXPECT_EQ(item.libraryName(), "Lib1");

    // No library in the name: the one it was stored in last.
    EXPECT_TRUE(item.store("ic7402", 1));
    EXPECT_EQ(gCalls[1].library, "Lib1");
    EXPECT_EQ(gCalls[1].mode, 1);

    // From here the store refuses with 6, which must come back unchanged as the item's status.
    gAnswer = 6;
    EXPECT_FALSE(item.store("Other:ic7400", 3));
    EXPECT_EQ(item.status(), 6);
    EXPECT_EQ(item.libraryName(), "Lib1") << "a failed store does not move the item";
}

TEST_F(LibraryItemTest, FindReportsStatusAndLibrary) {
    LibraryItem item;
    std::string where;
    EXPECT_TRUE(item.find(":x1", &where));
    EXPECT_EQ(where, "FOUNDLIB");
    // Nothing stands before the colon, so the store is asked with an empty library name and
    // reports where it found the item.
    EXPECT_EQ(gCalls[0].library, "");
    EXPECT_EQ(gCalls[0].item, "X1");
    gAnswer = 5;
    EXPECT_FALSE(item.find("L:x2"));
    EXPECT_EQ(item.status(), 5);
}

TEST_F(LibraryItemTest, WithoutAStoreNothingIsStoredAndTheCheckFires) {
    // Replaces the fakes by a binding without functions; TearDown still restores the saved one.
    bindLibraryStore({});
    std::vector<std::string> reports;
    // The hook refers to the local vector, so it has to be taken out again before the test ends.
    auto old = platform::setAssertHook([&](const std::string& l) { reports.push_back(l); });
    LibraryItem item;
    EXPECT_FALSE(item.store("L:x", 0));
    EXPECT_EQ(item.status(), kItemNoStore);
    EXPECT_FALSE(item.find("L:x"));
    platform::setAssertHook(old);
    // One report from store and one from find.
    EXPECT_EQ(reports.size(), 2u);
}

}  // namespace
}  // namespace qv::libtext
