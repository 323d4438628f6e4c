/*
 * Checks how library error messages are built up in one shared text and how catalogue formats are
 * filled in. The compose calls replace the text with a catalogue message, and the append helpers
 * extend what is there. A test needs the catalogue loaded and the shared text cleared first, which
 * SetUp does.
 */
#include "libtext/MessageText.h"

#include <gtest/gtest.h>

#include "catalogue/MessageCatalogue.h"

namespace qv::libtext {
namespace {

class MessageTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed load is fatal in SetUp, so the test body is then skipped.
        ASSERT_EQ(catalogue::LoadMessageCatalogueFrom(QV_BOARDWRIGHT_MDB), 0);
        setLibraryErrorText("");
    }
    void TearDown() override { catalogue::CloseMessageCatalogue(); }
};

TEST_F(MessageTextTest, AppendHelpersPutTheirBlanksWhereTheLogExpectsThem) {
    setLibraryErrorText("X");
    // Appending a number or a letter puts a blank in front of the whole text as well as before the
    // new part: "X" becomes " X 12", then "  X 12 B". A name gets no leading blank but angle
    // brackets and a blank after them.
    appendNumber(12);
    EXPECT_EQ(libraryErrorText(), " X 12");
    appendLetter('B');
    EXPECT_EQ(libraryErrorText(), "  X 12 B");
    appendName("\\00");
    EXPECT_EQ(libraryErrorText(), "  X 12 B <\\00> ");

    setLibraryErrorText("M");
    appendText("<");
    appendText("KEY");
    appendText(">");
    EXPECT_EQ(libraryErrorText(), "M < KEY >");
    // The limit applies to the whole text after appending, not to the added piece.
    appendText(std::string(100, 'z'));
    EXPECT_EQ(libraryErrorText().size(), kAppendedTextMax);
}

TEST_F(MessageTextTest, TheTextHasRoomFor259Characters) {
    setLibraryErrorText(std::string(300, 'a'));
    EXPECT_EQ(libraryErrorText().size(), kLibraryErrorMax);
    // The text is already full, so the name adds nothing and the length stays at the limit.
    appendName(std::string(50, 'n'));
    EXPECT_EQ(libraryErrorText().size(), kLibraryErrorMax);
}

TEST_F(MessageTextTest, ComposeTakesCatalogueTexts) {
    composeMessage(272);
    EXPECT_EQ(libraryErrorText(), "Part type not found");
    composeFormatted(1499, {"PART-TYPES", "mylib"});
    EXPECT_EQ(libraryErrorText(), "Could not open PART-TYPES section of library mylib");
    composeFormatted(1504, {30LL});
    EXPECT_EQ(libraryErrorText(), "The library list is full: at most 30 libraries");
    // An unknown number clears the earlier message instead of leaving it to be shown again.
    composeMessage(424242);  // not in the catalogue
    EXPECT_EQ(libraryErrorText(), "");
}

struct FormatCase {
    const char* format;
    const char* expected;
};

TEST_F(MessageTextTest, FormattingNeverReadsArgumentsThatAreNotThere) {
    const FormatCase cases[] = {
        {"%s and %d", "abc and 7"},
        {"%d then %s", "abc then 7"},  // each argument printed as what it is
        {"100%% %-5s|", "100% abc|"},
        {"%s %s %s %n %p", "abc 7  %n %p"},  // a third argument missing; unknowns copied
        {"tail %", "tail %"},
        {"%ld|%u", "abc|7"},
    };
    // Both arguments are offered to every format. They are used up in order, so "%d then %s"
    // prints abc for %d, and a width such as the 5 in %-5s has no effect.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(formatMessage(c.format, {"abc", 7LL}), c.expected) << c.format;
    }
    EXPECT_EQ(formatMessage("%c", {65LL}), "A");
}

}  // namespace
}  // namespace qv::libtext
