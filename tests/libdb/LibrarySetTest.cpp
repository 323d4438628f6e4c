/*
 * Checks the library list and the sets that work on it: how a list line is read and written, how
 * libraries are created, added and refused, and what opening reports about damaged or missing
 * files. A set is loaded from the numbered values in the configuration, then opened, and the list
 * state follows these steps. The newest set is the current one. While it lives the set before it
 * has its files closed, and that set reads the list and opens again afterwards, so handles must be
 * fetched anew.
 */
#include "libdb/LibrarySet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "libdb/LibraryTestSupport.h"
#include "libtext/RecordEncoding.h"

namespace qv::libdb {
namespace {

using test::LibraryWorld;
using test::partType;

// One list line and what it should give. The fields after ok are not compared when the line is
// refused.
struct ValueCase {
    const char* value;
    bool ok;
    const char* name;
    const char* folder;
    int searchEnabled;
    int shared;
};

// A line holds a name, a folder and a word of letters, with quotes needed only around blanks. The
// first letter enables the search and the third marks the library as shared, in either case. Words
// after the third are ignored, and fewer than three or an empty name make the line invalid.
TEST(LibraryListValue, ReadsQuotedAndBareTokens) {
    const ValueCase cases[] = {
        {R"("lib" "C:\parts" YYN)", true, "lib", "C:\\parts", 1, 0},
        {R"(  "my lib"   "/a b/"   nny)", true, "my lib", "/a b/", 0, 1},
        {"\t\"x\" /f/ y", true, "x", "/f/", 1, 0},  // missing letters count as N
        {"bare /f/ NNY trailing", true, "bare", "/f/", 0, 1},
        {"\"x\"\x80/f/\x80YNY", true, "x", "/f/", 1, 1},  // high bytes separate
        {R"("unclosed /f/ YYY)", false, "", "", 0, 0},    // one token eats the rest
        {R"("lib" "/f/")", false, "", "", 0, 0},
        {R"("" "/f/" YYY)", false, "", "", 0, 0},  // a library needs a name
        {"", false, "", "", 0, 0},
    };
    for (const ValueCase& c : cases) {
        LibraryRecord r;
        ASSERT_EQ(parseLibraryListValue(c.value, r), c.ok) << c.value;
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(r.name, c.name) << c.value;
        EXPECT_EQ(r.folder, c.folder) << c.value;
        EXPECT_EQ(r.searchEnabled, c.searchEnabled) << c.value;
        EXPECT_EQ(r.shared, c.shared) << c.value;
        // The second letter has no effect on reading: YYN and YNY both end with the default
        // attributes.
        EXPECT_EQ(r.libraryAttributes, kDefaultLibraryAttributes);
    }
}

// The second letter is written from bit 3 of the attributes: 15 has it set and gives Y, 7 has it
// clear and gives N. The folder goes out as it stands, with no doubling of backslashes.
TEST(LibraryListValue, WritesNameFolderAndThreeLetters) {
    LibraryRecord r;
    r.name = "lib";
    r.folder = "C:\\parts/";
    r.searchEnabled = 1;
    r.libraryAttributes = 15;
    EXPECT_EQ(formatLibraryListValue(r), R"("lib" "C:\parts/" YYN)");
    r.searchEnabled = 0;
    r.shared = 1;
    r.libraryAttributes = 7;  // bit 3 clear
    EXPECT_EQ(formatLibraryListValue(r), R"("lib" "C:\parts/" NNY)");
}

// Reading goes from key 1 up to the first gap. Key 3 is missing, so two libraries are loaded and
// "four" at key 4 is never seen. Writing the list then removes key 4, so a gap loses the entries
// behind it for good.
TEST(LibrarySet, ListRoundTripStopsAtFirstEmptyKeyAndDeletesTheRest) {
    LibraryWorld world;
    world.setListValue(1, R"("lib" "C:\parts" YYN)");
    world.setListValue(2, R"("two" "/b/" NYY)");
    world.setListValue(4, R"("four" "/d/" YYY)");
    {
        LibrarySet set;
        EXPECT_EQ(LibraryListState(), kListNotLoaded);
        EXPECT_EQ(set.LoadLibraryList(), 2);
        EXPECT_EQ(LibraryListState(), kListLoaded);
        LibraryRecord r;
        ASSERT_EQ(set.GetLibrary(0, r), 0);
        EXPECT_EQ(r.name, "lib");
        // Loading adds the closing slash that the stored folder lacked, so a file name can be
        // appended directly.
        EXPECT_EQ(r.folder, "C:\\parts/");
        EXPECT_EQ(r.searchEnabled, 1);
        EXPECT_EQ(r.shared, 0);
        std::string name;
        EXPECT_EQ(set.GetLibraryName(1, name), 0);
        EXPECT_EQ(name, "two");
        // Places count from 0, so 2 is the first one past the two loaded libraries, and 30 lies
        // beyond the largest list. Both are refused.
        EXPECT_EQ(set.GetLibraryName(2, name), -2);
        EXPECT_EQ(set.GetLibraryName(30, name), -2);
        EXPECT_EQ(set.FindLibrary("TWO"), 1);
        EXPECT_EQ(set.FindLibrary("four"), -1);

        EXPECT_EQ(set.WriteLibraryList(), 0);
    }
    EXPECT_EQ(world.listValue(1), R"("lib" "C:\parts/" YYN)");
    EXPECT_EQ(world.listValue(2), R"("two" "/b/" NYY)");
    EXPECT_EQ(world.listValue(4), std::nullopt);
}

// Creating a library makes one file for each of the four sections and writes the list at once,
// with no separate WriteLibraryList.
TEST(LibrarySet, CreateLibraryMakesFourEmptyFilesAndListsIt) {
    LibraryWorld world;
    LibrarySet set;
    set.LoadLibraryList();
    ASSERT_EQ(set.CreateLibrary("mylib", world.libs), 0);
    for (const char* ext : {".pt3", ".pd3", ".ld3", ".ln3"}) {
        std::string path = world.libs + "mylib" + ext;
        std::string bytes;
        ASSERT_TRUE(platform::readFile(path, bytes)) << path;
        // An empty file is a header of 24 bytes and an index of 256 slots of 64 bytes: 24 + 16384
        // = 16408.
        EXPECT_EQ(bytes.size(), 24u + 64u * 256u) << path;
        EXPECT_EQ(bytes[0], 3) << "version 3";
    }
    // The folder lies beside the configuration file: it is kept relative to the file's folder,
    // and read back as the full path.
    EXPECT_EQ(world.listValue(1), "\"mylib\" \"libs/\" YYN");
    EXPECT_EQ(GetLibraryFolder(), world.libs);
    {
        // This set becomes the current one until its block ends, so the block has to close before
        // the first set is used again.
        LibrarySet reread;
        ASSERT_EQ(reread.LoadLibraryList(), 1);
        LibraryRecord record;
        ASSERT_EQ(reread.GetLibrary(0, record), 0);
        EXPECT_EQ(record.folder, world.libs);
    }
    EXPECT_EQ(set.CountItems(0, libtext::kPartTypes), 0);

    // Again under the same name: the files become empty again, the place stays.
    ASSERT_EQ(set.CreateLibrary("other", world.libs), 0);
    auto r = partType("X1");
    ASSERT_EQ(InsertItem(set, 0, libtext::kPartTypes, *r), 0);
    EXPECT_EQ(set.CountItems(0, libtext::kPartTypes), 1);
    // The name matches without regard to case, so place 0 is used again and the count stays 2. The
    // item X1 is lost without a question, as the check for no boxes shows.
    ASSERT_EQ(set.CreateLibrary("MYLIB", world.libs), 0);
    EXPECT_EQ(set.FindLibrary("mylib"), 0);
    EXPECT_EQ(set.LibraryCount(), 2);
    EXPECT_EQ(set.CountItems(0, libtext::kPartTypes), 0);
    EXPECT_TRUE(world.desktop.boxes.empty());
}

// The list holds 30 libraries, at places 0 to 29. One more is refused with -2 and a warning, and
// the count stays as it was.
TEST(LibrarySet, ThirtyFirstLibraryIsRefusedWithAWarning) {
    LibraryWorld world;
    LibrarySet set;
    set.LoadLibraryList();
    for (int i = 0; i < kMaxLibraries; ++i) {
        ASSERT_EQ(set.AddLibrary("lib" + std::to_string(i), world.libs, 1, 0), 0);
    }
    EXPECT_EQ(set.AddLibrary("one-more", world.libs, 1, 0), -2);
    EXPECT_EQ(set.LibraryCount(), 30);
    ASSERT_EQ(world.desktop.boxes.size(), 1u);
    EXPECT_EQ(world.desktop.boxes[0].text, "The library list is full: at most 30 libraries");
    EXPECT_EQ(world.desktop.boxes[0].caption, "Quorvane - Warning");
}

// A name must survive being written into a list line and read back. A quote would end the quoted
// word early, and the reader refuses an empty name. A slash and a name of 240 letters are turned
// down here too.
TEST(LibrarySet, LibrariesTheListCouldNotReadBackAreRefused) {
    LibraryWorld world;
    LibrarySet set;
    set.LoadLibraryList();
    for (const std::string& name :
         {std::string("a\"b"), std::string("sub/lib"), std::string(240, 'n'), std::string()}) {
        world.desktop.boxes.clear();
        EXPECT_EQ(set.CreateLibrary(name, world.libs), -2) << name;
        ASSERT_EQ(world.desktop.boxes.size(), 1u) << name;
        EXPECT_NE(world.desktop.boxes[0].text.find("cannot be kept in the library list"),
                  std::string::npos);
    }
    EXPECT_EQ(set.LibraryCount(), 0);
    EXPECT_EQ(world.listValue(1), std::nullopt);
    // The refusal comes before the section files are made, so nothing is left in the folder.
    EXPECT_FALSE(platform::fileExists(world.libs + "a\"b.pt3"));
}

// Failures are gathered into a single box instead of one box per library. The line breaks after
// the eighth name, behind its comma and blank, so g9 stands alone on the second line.
TEST(LibrarySet, FailedLibrariesAreListedEightToALine) {
    LibraryWorld world;
    for (int n = 1; n <= 9; ++n) {
        // Search-enabled libraries whose files do not exist.
        world.setListValue(n, "\"g" + std::to_string(n) + "\" \"" + world.libs + "\" YYN");
    }
    LibrarySet set;
    // Loading does not look at the section files, so the nine missing libraries count as loaded
    // and fail first on opening.
    ASSERT_EQ(set.LoadLibraryList(), 9);
    EXPECT_EQ(set.OpenAllLibraries(), -2);
    ASSERT_EQ(world.desktop.boxes.size(), 1u);
    EXPECT_EQ(world.desktop.boxes[0].text,
              "These libraries could not be opened:\ng1, g2, g3, g4, g5, g6, g7, g8, \ng9\n"
              "They are left out of the search.");
}

// One bad library does not stop the rest. OpenAllLibraries returns -2, yet the list counts as
// opened and the good library has its handle.
TEST(LibrarySet, VersionTwoFileIsRefusedWhileOthersOpen) {
    LibraryWorld world;
    {
        LibrarySet set;
        set.LoadLibraryList();
        ASSERT_EQ(set.CreateLibrary("good", world.libs), 0);
        ASSERT_EQ(set.CreateLibrary("old", world.libs), 0);
        auto r = partType("P1");
        ASSERT_EQ(InsertItem(set, 0, libtext::kPartTypes, *r), 0);
    }
    // Make the old library's part types file a version 2 file.
    const std::string oldPath = world.libs + "old.pt3";
    {
        // Opened for both reading and writing so that the file is not emptied. Just the first
        // byte, the version, changes from 3 to 2.
        std::fstream f(oldPath, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f.put(2);
    }
    LibrarySet set;
    set.LoadLibraryList();
    EXPECT_EQ(set.OpenAllLibraries(), -2);
    EXPECT_EQ(LibraryListState(), kListOpened);
    EXPECT_NE(set.handle(0, libtext::kPartTypes), -1) << "the good library is open";
    EXPECT_EQ(set.handle(1, libtext::kPartTypes), -1);
    ASSERT_EQ(world.desktop.boxes.size(), 1u);
    EXPECT_EQ(world.desktop.boxes[0].text,
              "These libraries could not be opened:\nold\nThey are left out of the search.");

    EXPECT_EQ(set.OpenSection(1, libtext::kPartTypes, false), -2);
    EXPECT_EQ(libtext::libraryErrorText(), oldPath + " is not a library file of this version");
    // CountItems tries to open the section itself and then puts its own text over the one with the
    // reason, so the reason must be read before another call.
    EXPECT_EQ(set.CountItems(1, libtext::kPartTypes), -2);
    EXPECT_EQ(libtext::libraryErrorText(), "Could not open PART-TYPES section of library old");
}

TEST(LibrarySet, MissingSectionFileNamesThePath) {
    LibraryWorld world;
    world.setListValue(1, "\"ghost\" \"" + world.libs + "\" YYN");
    LibrarySet set;
    set.LoadLibraryList();
    // The part types file is the one named in the error, although none of the library's files
    // exists.
    EXPECT_EQ(set.OpenLibrary(0), -2);
    EXPECT_EQ(libtext::libraryErrorText(),
              ("Could not open library section file < " + world.libs + "ghost.pt3 >")
                  .substr(0, libtext::kAppendedTextMax));
}

// Opening a library finds a part types file cut short (the reason in the library error
// text) and one its owner protected (opened for reading only, so nothing is stored into it).
TEST(LibrarySet, ACutOrProtectedSectionFileIsFoundWhenTheLibraryOpens) {
    namespace fs = std::filesystem;
    LibraryWorld world;
    {
        LibrarySet set;
        set.LoadLibraryList();
        ASSERT_EQ(set.CreateLibrary("cut", world.libs), 0);
        ASSERT_EQ(set.CreateLibrary("locked", world.libs), 0);
        ASSERT_EQ(InsertItem(set, 0, libtext::kPartTypes, *partType("P1")), 0);
        ASSERT_EQ(InsertItem(set, 1, libtext::kPartTypes, *partType("P1")), 0);
    }
    const std::string cut = world.libs + "cut.pt3";
    const std::string whole = qv::test::readFile(cut);
    // Half of the file ends inside the index, since a single small record adds little to the 16408
    // bytes of header and index. The expected message is built from the same halved size.
    qv::test::writeFile(cut, whole.substr(0, whole.size() / 2));
    fs::permissions(world.libs + "locked.pt3", fs::perms::owner_write, fs::perm_options::remove);

    LibrarySet set;
    set.LoadLibraryList();
    EXPECT_EQ(set.OpenLibrary(0), -2);
    EXPECT_EQ(set.handle(0, libtext::kPartTypes), -1);
    EXPECT_EQ(libtext::libraryErrorText(),
              "Could not open library section file < " + cut +
                  " >: the index of 256 slots ends at 16408, past the end of the file (" +
                  std::to_string(whole.size() / 2) + " bytes)");

    ASSERT_EQ(set.OpenLibrary(1), 0);
    EXPECT_TRUE(set.SectionReadOnly(1, libtext::kPartTypes));
    LibraryRecord record;
    ASSERT_EQ(set.GetLibrary(1, record), 0);
    EXPECT_EQ(record.readOnly, 1);
    // P1 does exist in this library, so the -2 is due to the protected file and not to a missing
    // key.
    EXPECT_EQ(ReplaceItem(set, 1, libtext::kPartTypes, *partType("P1")), -2);
    EXPECT_EQ(libtext::libraryErrorText(), "Library is read-only < P1 >");
    fs::permissions(world.libs + "locked.pt3", fs::perms::owner_write, fs::perm_options::add);
}

// List state and open files follow the current set. A new set starts as not loaded and closes the
// files of the one before it. When it goes, the outer set is current again, reads the list anew,
// which is how it learns of "added", and opens its files.
TEST(LibrarySet, NestedSetsRestoreThePreviousSetAndItsState) {
    LibraryWorld world;
    {
        LibrarySet maker;
        maker.LoadLibraryList();
        ASSERT_EQ(maker.CreateLibrary("outer", world.libs), 0);
        auto r = partType("P1");
        ASSERT_EQ(InsertItem(maker, 0, libtext::kPartTypes, *r), 0);
    }
    EXPECT_EQ(CurrentLibrarySet(), nullptr);

    LibrarySet outer;
    outer.LoadLibraryList();
    ASSERT_EQ(outer.OpenAllLibraries(), 0);
    ASSERT_NE(outer.handle(0, libtext::kPartTypes), -1);
    {
        LibrarySet inner;
        EXPECT_EQ(CurrentLibrarySet(), &inner);
        EXPECT_EQ(LibraryListState(), kListNotLoaded);
        EXPECT_EQ(outer.handle(0, libtext::kPartTypes), -1) << "closed while the inner set lives";
        inner.LoadLibraryList();
        ASSERT_EQ(inner.CreateLibrary("added", world.libs), 0);
    }
    EXPECT_EQ(CurrentLibrarySet(), &outer);
    EXPECT_EQ(LibraryListState(), kListOpened);
    EXPECT_NE(outer.handle(0, libtext::kPartTypes), -1) << "opened again";
    EXPECT_EQ(outer.LibraryCount(), 2) << "the list was read again";
}

// With no current set the call makes one, loads the list and opens the libraries. Later calls
// return the same set until ReleaseLibrarySet, after which the old pointer must not be used.
TEST(LibrarySet, GetLibrarySetMakesOneWhenNoneIsCurrent) {
    LibraryWorld world;
    world.setListValue(1, "\"a\" \"" + world.libs + "\" YYN");
    {
        LibrarySet maker;
        maker.LoadLibraryList();
        ASSERT_EQ(maker.CreateLibrary("a", world.libs), 0);
    }
    LibrarySet* made = GetLibrarySet();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->LibraryCount(), 1);
    EXPECT_EQ(LibraryListState(), kListOpened);
    EXPECT_EQ(GetLibrarySet(), made);
    ReleaseLibrarySet();
    EXPECT_EQ(CurrentLibrarySet(), nullptr);
}

// The folder is known as soon as a set exists; the list need not be loaded first.
TEST(LibrarySet, NewSetOffersTheLayoutLibraryDirectory) {
    LibraryWorld world;
    LibrarySet set;
    EXPECT_EQ(GetLibraryFolder(), world.libs);
}

}  // namespace
}  // namespace qv::libdb
