/*
 * Checks the fixed table of library sections and the two functions that split a full name of the
 * form library:item. The split is made at the first colon; without a colon the whole text is the
 * item. Item names are turned to upper case and cut to 40 characters, library names keep their
 * case and are cut to 256.
 */
#include "libtext/LibrarySection.h"

#include <gtest/gtest.h>

namespace qv::libtext {
namespace {

TEST(LibrarySection, TableOfTheFourSections) {
    EXPECT_STREQ(sectionInfo(kPartTypes).name, "PART-TYPES");
    EXPECT_STREQ(sectionInfo(kPartTypes).extension, ".pt3");
    EXPECT_STREQ(sectionInfo(kPartTypes).magic, "*TROX-LIBRARY-PART-TYPES-V");
    EXPECT_STREQ(sectionInfo(kPcbDecals).extension, ".pd3");
    EXPECT_STREQ(sectionInfo(kCaeDecals).name, "CAE DECALS");
    // The magic text says SCH-DECALS where the section name says CAE DECALS, so one cannot be
    // derived from the other.
    EXPECT_STREQ(sectionInfo(kCaeDecals).magic, "*TROX-LIBRARY-SCH-DECALS-V");
    EXPECT_STREQ(sectionInfo(kLineItems).extension, ".ln3");
    EXPECT_FALSE(isValidSection(4));
    EXPECT_FALSE(isValidSection(-1));
    // An id outside the table still gives an entry whose name can be read, not a null pointer.
    EXPECT_STREQ(sectionInfo(4).name, "");
}

struct SplitCase {
    const char* full;
    const char* library;
    const char* item;
};

TEST(LibrarySection, SplitsFullNames) {
    const std::string long45(45, 'q');
    const SplitCase cases[] = {
        {"mylib:7400n", "mylib", "7400N"},
        {"7400n", "", "7400N"},
        {"lib:a:b", "lib", "A:B"},  // everything after the first colon
        {":x", "", "X"},
        {"lib:", "lib", ""},
        {"", "", ""},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(libraryPart(c.full), c.library) << c.full;
        EXPECT_EQ(itemPart(c.full), c.item) << c.full;
    }
    // 45 letters go in and 40 come out; the prefix before the colon does not count towards the
    // limit.
    EXPECT_EQ(itemPart("l:" + long45), std::string(40, 'Q'));
    EXPECT_EQ(libraryPart(std::string(300, 'l') + ":x").size(), 256u);
    // Only ASCII letters change case.
    EXPECT_EQ(itemPart("\xe9t\xe9"), "\xe9T\xe9");
}

}  // namespace
}  // namespace qv::libtext
