/*
 * Checks how records get into part libraries: the key made from a name, the aliases spelled out by
 * an "@" line, and the main and alias entries that inserting and replacing leave in a section
 * file. The lower calls take a LibrarySet and return 0, -1 or -2, with the reason in the library
 * error text. The upper calls name no set and work on the current one, so a fixture's set has to
 * be alive, or the list written, before they run. They answer with store codes and message boxes,
 * which the tests read from a recorded desktop.
 */
#include "libdb/ItemStore.h"

#include <gtest/gtest.h>

#include "libdb/LibraryTestSupport.h"
#include "libtext/RecordEncoding.h"
#include "sectionfile/EngineFile.h"

namespace qv::libdb {
namespace {

using libtext::kPartTypes;
using test::body;
using test::findEntry;
using test::LibraryWorld;
using test::partType;

// A key is the name without its outer blanks, tabs and line ends, cut to 40 characters, and a name
// of blanks gives an empty key. The trim at the end does not stop at a high byte: in "AB \xA0 "
// the blank before \xA0 goes as well as the one after it, while inner blanks as in "A B" stay.
TEST(ItemStore, MakeItemKey) {
    const std::pair<std::string, std::string> cases[] = {
        {"  7400 ", "7400"},
        {"7400\t\r\n", "7400"},
        {"A B", "A B"},
        {"AB \xA0 ", "AB\xA0"},  // high bytes are passed over and kept
        {"AB\xA0\xA1", "AB\xA0\xA1"},
        {"   ", ""},
        {std::string(45, 'K'), std::string(40, 'K')},
    };
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(MakeItemKey(name), key) << name;
    }
}

// Each word of the "@" line is a prefix that takes the place of the backslash in the name, and a
// leading "?" stands for both 5 and 7. So "\00" with "?4LS" gives 54LS00 and 74LS00, each with
// prefix length 4. A lone "@" is skipped, and a high byte separates words just as a blank does.
TEST(ItemStore, AliasNamesAndPrefixLengths) {
    struct Case {
        int section;
        const char* name;
        const char* at;
        std::vector<std::pair<std::string, int>> aliases;
    };
    const Case cases[] = {
        {0, "\\00", "?4LS 74F", {{"54LS00", 4}, {"74LS00", 4}, {"74F00", 3}}},
        {0, "\\74", "?4", {{"5474", 2}, {"7474", 2}}},
        {0,
         "\\00",
         "@ 74 \x80"
         "HC",
         {{"7400", 2}, {"HC00", 2}}},
        {0, "7400", "?4LS", {}},  // no backslash: no aliases
        {1, "\\00", "?4LS", {}},  // only part types have them
        {0, "\\00", "", {}},
    };
    for (const Case& c : cases) {
        std::vector<AliasName> got;
        // An item without aliases is no failure: the call returns true and leaves the list empty.
        ASSERT_TRUE(BuildAliasList(c.section, c.name, c.at, got)) << c.name << " " << c.at;
        std::vector<std::pair<std::string, int>> flat;
        for (const AliasName& a : got) {
            flat.emplace_back(a.name, a.prefixLength);
        }
        EXPECT_EQ(flat, c.aliases) << c.name << " " << c.at;
    }
}

// The limit applies to the finished alias, not to the prefix. With 30 letters after the backslash,
// "74" makes 32 characters and fits, while the 11 characters of "74ALSXYZABC" make 41 and are
// refused.
TEST(ItemStore, AliasLongerThanAKeyIsRefused) {
    LibraryWorld world;
    std::vector<AliasName> got;
    const std::string name = "\\" + std::string(30, 'N');
    EXPECT_FALSE(BuildAliasList(kPartTypes, name, "74 74ALSXYZABC", got));
    // The expected text is 39 characters long, so whatever follows it in the message is not
    // compared.
    EXPECT_EQ(libtext::libraryErrorText().substr(0, 39), "Alias name is longer than 40 characters");
    ASSERT_EQ(got.size(), 1u) << "those that fit are still listed";
    EXPECT_EQ(got[0].name, "74" + std::string(30, 'N'));
}

// Gives each test a fresh world with one empty library, "lib", at place 0 of the list. The set is
// made after the world and let go before it, since its section files lie in the world's folder.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_ = std::make_unique<LibrarySet>();
        set_->LoadLibraryList();
        ASSERT_EQ(set_->CreateLibrary("lib", world_.libs), 0);
    }
    void TearDown() override { set_.reset(); }

    // Looked up anew on each call, because the handle is -1 until something opens the section, and
    // closing the library makes it -1 again.
    int h() const { return set_->handle(0, kPartTypes); }

    LibraryWorld world_;
    std::unique_ptr<LibrarySet> set_;
};

// An item with an "@" line becomes one main entry that holds the body, plus one entry without a
// body for each alias. The flags tell the two kinds apart, and byte63 of an alias holds its prefix
// length: 4 for 54LS00, which leaves "00" as the part taken from the item's name.
TEST_F(StoreTest, InsertWritesMainAndAliasEntriesAndTheEncodedBody) {
    auto r = partType("\\00", "?4LS 74F");
    ASSERT_EQ(InsertItem(*set_, 0, kPartTypes, *r), 0);
    ASSERT_NE(h(), -1) << "the empty section was opened for the store";

    sectionfile::LibFileEntry main = findEntry(h(), "\\00");
    ASSERT_NE(main.position, -1);
    EXPECT_EQ(main.byte61, 0);
    EXPECT_EQ(main.flags, kItemHasAliases);
    EXPECT_EQ(main.byte63, 0);
    // The body is compared with a separate encoding of the same record under its key, so the
    // stored bytes must match exactly and not just in length.
    std::vector<std::uint8_t> expected(libtext::encodedSize(*r));
    libtext::encode(*r, "\\00", expected);
    EXPECT_EQ(body(h(), main), expected);

    for (const auto& [alias, prefix] :
         {std::pair<std::string, int>{"54LS00", 4}, {"74LS00", 4}, {"74F00", 3}}) {
        sectionfile::LibFileEntry a = findEntry(h(), alias);
        ASSERT_NE(a.position, -1) << alias;
        EXPECT_EQ(a.flags, kItemIsAlias);
        EXPECT_EQ(a.byte63, prefix);
        EXPECT_EQ(a.dataLength, 0);
    }
    // Aliases count as items here: one main entry and three aliases make 4.
    EXPECT_EQ(set_->CountItems(0, kPartTypes), 4);

    auto again = partType("\\00");
    // A key that is already there gives -1, which callers can tell from the -2 of a failed store.
    EXPECT_EQ(InsertItem(*set_, 0, kPartTypes, *again), -1);
    EXPECT_EQ(libtext::libraryErrorText(), "Part type already exists < \\00 >");
}

TEST_F(StoreTest, LeadingAndTrailingBlanksDoNotMakeAnotherItem) {
    auto r = partType("  74LS00  ");
    ASSERT_EQ(InsertItem(*set_, 0, kPartTypes, *r), 0);
    EXPECT_NE(findEntry(h(), "74LS00").position, -1);
    // InsertItem changes the record it is given: the name is replaced by the trimmed key, so a
    // caller must not expect its own spelling back.
    EXPECT_EQ(std::string(r->name.data()), "74LS00") << "the record carries its key";
    auto same = partType("74LS00 ");
    EXPECT_EQ(InsertItem(*set_, 0, kPartTypes, *same), -1);
}

// An alias never takes over a key that another item owns. Here "74LS 74F" asks for 74LS00 and
// 74F00; the second is skipped without an error, and the insert still returns 0.
TEST_F(StoreTest, AliasThatIsAlreadyAKeyIsSkipped) {
    auto other = partType("74F00");
    ASSERT_EQ(InsertItem(*set_, 0, kPartTypes, *other), 0);
    const sectionfile::LibFileEntry before = findEntry(h(), "74F00");

    auto r = partType("\\00", "74LS 74F");
    ASSERT_EQ(InsertItem(*set_, 0, kPartTypes, *r), 0);
    const sectionfile::LibFileEntry after = findEntry(h(), "74F00");
    EXPECT_EQ(after.flags, 0) << "still the other item's main entry";
    EXPECT_EQ(after.dataLength, before.dataLength);
    EXPECT_EQ(findEntry(h(), "74LS00").flags, kItemIsAlias);
}

// Replacing compares the old aliases with those of the new "@" line. The first line gives 54LS00,
// 74LS00 and 74ALS00, as 74F00 belongs to the other item; the new one gives 54LS00, 74LS00 and
// 74HC00. So 74ALS00 is deleted, 74HC00 is added and the common two stay as they are.
TEST_F(StoreTest, ReplaceDeletesExactlyTheDroppedAliases) {
    auto other = partType("74F00");
    ASSERT_EQ(InsertItem(*set_, 0, kPartTypes, *other), 0);
    auto r = partType("\\00", "?4LS 74ALS 74F");
    ASSERT_EQ(InsertItem(*set_, 0, kPartTypes, *r), 0);
    const sectionfile::LibFileEntry keptBefore = findEntry(h(), "54LS00");
    ASSERT_NE(findEntry(h(), "74ALS00").position, -1);

    // The new "@" line drops 74ALS (an alias of ours) and 74F (another item's main entry).
    auto changed = partType("\\00", "?4LS 74HC");
    changed->addDecalName("SO14");
    ASSERT_EQ(ReplaceItem(*set_, 0, kPartTypes, *changed), 0);

    EXPECT_EQ(findEntry(h(), "74ALS00").position, -1);
    // The old "@" line names 74F too, so deletion has to look at the entry's flags and not just at
    // the name, or it would remove the other item.
    EXPECT_NE(findEntry(h(), "74F00").position, -1) << "another item's main entry stays";
    EXPECT_EQ(findEntry(h(), "74F00").flags, 0);
    const sectionfile::LibFileEntry keptAfter = findEntry(h(), "54LS00");
    EXPECT_EQ(keptAfter.flags, kItemIsAlias);
    EXPECT_EQ(keptAfter.byte63, keptBefore.byte63);
    // An unchanged data offset shows that the alias entry was not deleted and inserted again.
    EXPECT_EQ(keptAfter.dataOffset, keptBefore.dataOffset) << "left untouched";
    EXPECT_EQ(findEntry(h(), "74HC00").byte63, 4);

    sectionfile::LibFileEntry main = findEntry(h(), "\\00");
    EXPECT_EQ(main.flags, kItemHasAliases);
    std::vector<std::uint8_t> expected(libtext::encodedSize(*changed));
    libtext::encode(*changed, "\\00", expected);
    EXPECT_EQ(body(h(), main), expected);

    // Without an "@" line the item keeps no aliases and no flag.
    auto bare = partType("\\00");
    ASSERT_EQ(ReplaceItem(*set_, 0, kPartTypes, *bare), 0);
    EXPECT_EQ(findEntry(h(), "54LS00").position, -1);
    EXPECT_EQ(findEntry(h(), "74HC00").position, -1);
    EXPECT_EQ(findEntry(h(), "\\00").flags, 0);
    // What remains is the main entry "\00" and the other item, 74F00.
    EXPECT_EQ(set_->CountItems(0, kPartTypes), 2);

    auto missing = partType("NOPE");
    // Replacing does not insert: a key that is not there gives -1, and the record is not stored.
    EXPECT_EQ(ReplaceItem(*set_, 0, kPartTypes, *missing), -1);
    EXPECT_EQ(libtext::libraryErrorText(), "Part type not found < NOPE >");
}

// One store onto an existing item: the mode, what the user answers, the expected result, whether
// the stored body changes, and how many boxes appear.
struct ModeCase {
    int mode;
    std::vector<int> answers;  // answers of the question, in order
    int expected;
    bool replaced;
    int questions;
};

// Runs each store mode against the same existing item. Overwriting and keeping decide without a
// question; asking replaces on Yes alone, and Cancel has a result of its own so that a caller can
// tell it from No.
TEST_F(StoreTest, StoreModesWithAnExistingItem) {
    const ModeCase cases[] = {
        {STORE_OVERWRITE, {}, kItemStored, true, 0},
        {STORE_KEEP, {}, kItemKept, false, 0},
        {STORE_ASK, {shell::kIdNo}, kItemKept, false, 1},
        {STORE_ASK, {shell::kIdCancel}, kItemCancelled, false, 1},
        {STORE_ASK, {shell::kIdYes}, kItemStored, true, 1},
    };
    for (const ModeCase& c : cases) {
        // A fresh first version of the item.
        auto first = partType("IC1");
        libtext::LibraryItem seed;
        seed.record() = *first;
        // The first version is stored in overwrite mode, as the item left by the previous case
        // would otherwise stop it or raise a question.
        setLibraryStoreMode(STORE_OVERWRITE);
        ASSERT_EQ(StoreLibraryItem(seed, kPartTypes, "lib:IC1"), kItemStored);
        const std::int32_t firstLength = findEntry(h(), "IC1").dataLength;

        // Boxes add up on the desktop, so those of the previous case have to go before this one is
        // counted.
        world_.desktop.boxes.clear();
        world_.desktop.answers.assign(c.answers.begin(), c.answers.end());
        setLibraryStoreMode(c.mode);
        libtext::LibraryItem item;
        item.record().addDecalName("DIP14");
        item.record().addDecalName("SO14");  // a longer body than the first version
        // The record has no name of its own here. The key comes from the path, and the lower-case
        // "ic1" reaches the entry IC1.
        EXPECT_EQ(StoreLibraryItem(item, kPartTypes, "lib:ic1"), c.expected) << c.mode;
        EXPECT_EQ(libraryStoreMode(), c.mode) << "the mode is back";
        const std::int32_t length = findEntry(h(), "IC1").dataLength;
        // The body length serves as the mark of a replacement. This works because the two decal
        // names make the second version longer than the first, which has none.
        EXPECT_EQ(length != firstLength, c.replaced) << c.mode;
        ASSERT_EQ(static_cast<int>(world_.desktop.boxes.size()), c.questions) << c.mode;
        if (c.questions > 0) {
            EXPECT_EQ(world_.desktop.boxes[0].text, "Part type IC1 already exists. Replace it?");
            EXPECT_EQ(world_.desktop.boxes[0].buttons, shell::BoxButtons::YesNoCancel);
            EXPECT_EQ(world_.desktop.boxes[0].defaultButton, 2);
        }
    }
}

// When the item is found in a library other than the target, the question names both libraries
// instead of offering to replace it.
TEST_F(StoreTest, QuestionNamesTheLibraryWhereTheItemWasFound) {
    ASSERT_EQ(set_->CreateLibrary("second", world_.libs), 0);
    auto r = partType("IC9");
    ASSERT_EQ(InsertItem(*set_, 0, kPartTypes, *r), 0);
    set_->WriteLibraryList();
    // With the fixture's set gone none is current, so the store has to work from the list just
    // written. TearDown copes with the empty pointer.
    set_.reset();

    setLibraryStoreMode(STORE_ASK);
    world_.desktop.answers = {shell::kIdNo};
    libtext::LibraryItem item;
    item.record().addDecalName("DIP14");
    EXPECT_EQ(StoreLibraryItem(item, kPartTypes, "second:IC9"), kItemKept);
    ASSERT_EQ(world_.desktop.boxes.size(), 1u);
    EXPECT_EQ(world_.desktop.boxes[0].text,
              "IC9 was found in library lib. Store it into library second anyway?");
}

// The look-up over the list skips a library that is not searched, so it cannot protect the item
// here. The store into the target must still notice the existing key and answer kStoreExists.
TEST_F(StoreTest, KeepNeverReplacesAnItemOfTheTarget) {
    auto r = partType("IC2");
    ASSERT_EQ(InsertItem(*set_, 0, kPartTypes, *r), 0);
    set_->SetLibraryFlags(0, 0, 0);  // not searched: the look-up over the list misses it
    auto again = partType("IC2");
    again->addDecalName("SO14");
    EXPECT_EQ(StoreInLibrary("lib", "IC2", kPartTypes, *again, STORE_KEEP), kStoreExists);
    // The stored length is that of the record without a decal name, so the first body is still in
    // place.
    EXPECT_EQ(findEntry(h(), "IC2").dataLength,
              static_cast<std::int32_t>(libtext::encodedSize(*partType("IC2"))));
}

// A missing library name and an unlisted one have separate codes, and each shows its own box.
// After the refusals the same item is stored to show how the search sees it.
TEST_F(StoreTest, StoreInLibraryRefusals) {
    auto r = partType("X");
    EXPECT_EQ(StoreInLibrary("", "X", kPartTypes, *r, STORE_OVERWRITE), kStoreNoLibraryNamed);
    EXPECT_EQ(StoreInLibrary("nolib", "X", kPartTypes, *r, STORE_OVERWRITE), kStoreNotInList);
    std::vector<std::string> texts = world_.desktop.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "No target library given");
    EXPECT_EQ(texts[1], "Library nolib is not in the library list");

    std::string where;
    // An empty library name means a search over the list, and nothing has been stored so far.
    EXPECT_EQ(LocateItem("", "X", kPartTypes, &where), kLocateNotFound);
    // Library names match without regard to case, and the search then reports the name as the list
    // spells it, "lib".
    EXPECT_EQ(StoreInLibrary("LIB", "X", kPartTypes, *r, STORE_OVERWRITE), kStoreOk);
    EXPECT_EQ(LocateItem("", "X", kPartTypes, &where), kStoreOk);
    EXPECT_EQ(where, "lib");
    EXPECT_EQ(FindItemInLibraries(*set_, -1, kPartTypes, "X"), 0);
    set_->SetLibraryFlags(0, 0, 0);
    EXPECT_EQ(FindItemInLibraries(*set_, -1, kPartTypes, "X"), -1) << "not searched";
}

// An empty list is noticed before the name is looked up: the answer is kStoreNoLibraries, not
// kStoreNotInList, and just one box appears.
TEST(ItemStoreEmpty, NoLibrariesAvailable) {
    LibraryWorld world;
    auto r = partType("X");
    EXPECT_EQ(StoreInLibrary("lib", "X", kPartTypes, *r, STORE_OVERWRITE), kStoreNoLibraries);
    EXPECT_EQ(world.desktop.texts(), std::vector<std::string>{"No Libraries Available"});
}

TEST(ItemStoreReadOnly, StoringIntoAReadOnlyLibraryGivesTheEngineResult) {
    LibraryWorld world;
    {
        LibrarySet maker;
        maker.LoadLibraryList();
        ASSERT_EQ(maker.CreateLibrary("ro", world.libs), 0);
        auto r = partType("P1");
        ASSERT_EQ(InsertItem(maker, 0, kPartTypes, *r), 0);
    }
    // Files of this library can only be opened for reading (tests run with rights that
    // permission bits would not stop).
    const std::string prefix = world.libs + "ro.";
    // The opener is shared by the whole engine. The previous one is kept so that it can be put
    // back at the end, or later tests would run with this one.
    sectionfile::EngineFileOpener previous = sectionfile::LibFileSetOpener(
        [prefix](const std::string& path, sectionfile::FileAccess access,
                 platform::ShareMode sharing) -> std::unique_ptr<sectionfile::EngineFile> {
            // Returning null for write access makes the open fail. The library then falls back to
            // reading, which is why OpenLibrary still returns 0 and the record says read-only.
            if (path.rfind(prefix, 0) == 0 && access != sectionfile::FileAccess::ReadOnly) {
                return nullptr;
            }
            return sectionfile::openPosixEngineFile(path, access, sharing);
        });
    {
        LibrarySet set;
        set.LoadLibraryList();
        ASSERT_EQ(set.OpenLibrary(0), 0);
        LibraryRecord record;
        set.GetLibrary(0, record);
        EXPECT_EQ(record.readOnly, 1);
        auto r = partType("P2");
        // P2 is a new key, so the -2 comes from the read-only file and not from a duplicate, which
        // would give -1.
        EXPECT_EQ(InsertItem(set, 0, kPartTypes, *r), -2);
        EXPECT_EQ(libtext::libraryErrorText(), "Library is read-only < P2 >");
        EXPECT_EQ(StoreInLibrary("ro", "P2", kPartTypes, *r, STORE_OVERWRITE), kStoreFailed);
        EXPECT_EQ(world.desktop.texts().back(), "Library is read-only < P2 >");
    }
    sectionfile::LibFileSetOpener(previous);
}

// A mode of 0 in the call means the global mode, and another value applies to that call alone.
// Under STORE_KEEP the first store succeeds because ic5 does not exist yet, and the second is
// refused.
TEST(LibraryItemThroughTheStore, StoreAndFindReachTheLibraries) {
    LibraryWorld world;
    LibrarySet set;
    set.LoadLibraryList();
    ASSERT_EQ(set.CreateLibrary("lib", world.libs), 0);
    setLibraryStoreMode(STORE_KEEP);
    libtext::LibraryItem item;
    item.record().addDecalName("DIP14");
    ASSERT_TRUE(item.store("lib:ic5", 0));
    EXPECT_EQ(item.libraryName(), "lib");
    EXPECT_FALSE(item.store("lib:ic5", 0)) << "kept under the global mode";
    EXPECT_EQ(item.status(), kStoreExists);
    EXPECT_TRUE(item.store("lib:ic5", STORE_OVERWRITE)) << "the call's own mode";
    EXPECT_EQ(libraryStoreMode(), STORE_KEEP);
    std::string where;
    // With nothing before the colon the search runs over the list and hands back the library that
    // has the item; with "lib:" it is limited to that library.
    EXPECT_TRUE(item.find(":ic5", &where));
    EXPECT_EQ(where, "lib");
    EXPECT_FALSE(item.find("lib:ic6"));
    EXPECT_EQ(item.status(), kLocateNotFound);
}

}  // namespace
}  // namespace qv::libdb
