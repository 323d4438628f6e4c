// The readers take files from outside: whatever a file holds, they answer with a design or
// with a message that names the file, and never read out of bounds (the sanitizer build runs
// these too). Every cut of the fixtures and many damaged copies go through every reader.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Fixtures.h"
#include "designdata/AsciiFile.h"
#include "designdata/EcoFile.h"
#include "designdata/PartTypeFile.h"
#include "designdata/SchematicChecks.h"
#include "designdata/SheetFile.h"

namespace qv::designdata {
namespace {

namespace fx = fixtures;

// A reader under test: the message of a refusal ("" when the text was accepted).
using Reader = std::function<std::string(const std::string&)>;

// Folds success into "", so a refusal with an empty message would count as an acceptance.
template <typename T>
std::string messageOf(const Result<T>& r) {
    return r.ok() ? std::string() : r.error();
}

struct Subject {
    const char* name;
    const char* fixture;
    const char* file;  // what every message must begin with
    Reader read;
};

// The eco text is a string literal, so the pointer kept in its Subject stays valid after this
// function returns.
std::vector<Subject> subjects() {
    const char* eco =
        "*QVECO* V1\n*FROM* a\nRENPART U1 U5\nCONNECT \"N 1\" U5.1\n"
        "PLACE U5 1.5 -2 BOTTOM 90\nSWAPGATE U5 A B\n*END*\n";
    return {
        {"sheet", fx::kSheet1, "SCH/top.1",
         [](const std::string& t) {
             // Parsing covers the form of one sheet and validateDesign the rules across its items.
             // Both run, so that damage which still parses reaches the checks too, and messages
             // from either must begin with the file name.
             Result<Sheet> sheet = parseSheet(t, "top", 1);
             if (!sheet.ok()) {
                 return sheet.error();
             }
             return messageOf(validateDesign(SchematicDesign{"top", {sheet.value()}}));
         }},
        {"part types", fx::kPartTypes, "parttypes.def",
         [](const std::string& t) {
             return messageOf(parsePartTypeDefinitions(t, "parttypes.def"));
         }},
        {"ascii", fx::kAscii, "top.asc",
         [](const std::string& t) {
             return messageOf(parseAsciiDesign(t, fx::kDesignFirstLine, "top.asc"));
         }},
        {"eco", eco, "top.eco",
         [](const std::string& t) { return messageOf(parseEco(t, "top.eco")); }},
    };
}

// Acceptance passes as well, since some damage leaves a valid text. The rfind from position 0 can
// match only at the start, which makes it a prefix test.
void expectAnswer(const Subject& s, const std::string& text) {
    const std::string message = s.read(text);
    if (!message.empty()) {
        EXPECT_EQ(message.rfind(s.file, 0), 0u) << s.name << ": " << message;
    }
}

TEST(MalformedInput, EveryCutOfEveryFixture) {
    for (const Subject& s : subjects()) {
        const std::string whole = s.fixture;
        // The whole fixture has to be accepted first; otherwise the cuts might all fail early on
        // one fault and exercise little of the reader.
        EXPECT_EQ(s.read(whole), "") << s.name;
        // Starts at 0, so the empty text is tried too.
        for (size_t n = 0; n < whole.size(); ++n) {
            expectAnswer(s, whole.substr(0, n));
        }
    }
}

TEST(MalformedInput, DamagedCopies) {
    // The explicit length keeps the NUL byte and what follows it; built from the pointer alone,
    // the string would end before it.
    const std::string bytes = std::string(" \t\n\r\"#.:{}$I-0129AZ\x00\xff", 22);
    // The fixed seed gives the same damage on each run, so a failure can be repeated. The subjects
    // share this generator, so changing the rounds of one shifts the damage done to those after
    // it.
    std::mt19937 random(2024);
    for (const Subject& s : subjects()) {
        for (int round = 0; round < 1500; ++round) {
            std::string text = s.fixture;
            // One to four edits, all on a fresh copy, so damage does not pile up from round to
            // round.
            for (int edits = 1 + random() % 4; edits > 0; --edits) {
                const size_t at = random() % text.size();
                switch (random() % 3) {
                    case 0:
                        text[at] = bytes[random() % bytes.size()];
                        break;
                    case 1:
                        text.insert(at, 1, bytes[random() % bytes.size()]);
                        break;
                    default:
                        // Asks for 1 to 8 characters; erase stops at the end of the text when
                        // fewer are left.
                        text.erase(at, 1 + random() % 8);
                        break;
                }
                // The next edit takes a remainder by text.size(), which must not be zero.
                if (text.empty()) {
                    text = "x";
                }
            }
            expectAnswer(s, text);
        }
    }
}

TEST(MalformedInput, HugeNumbersAndLongLines) {
    const std::string longWord(100000, 'x');
    // Twenty nines exceed the largest unsigned 64-bit value, about 1.8e19, so the coordinate
    // cannot be read as such an integer.
    const std::string ascii = std::string(fx::kDesignFirstLine) +
                              "\n*UNITS* MILS\n*PLACEMENT*\nU1 99999999999999999999 0 TOP 0\n";
    EXPECT_NE(parseAsciiDesign(ascii, fx::kDesignFirstLine, "a").error().find("expected"),
              std::string::npos);
    const std::string sheet = "*QVSCH-SHEET* V1\nDESIGN top\nSHEET 99999999999999999999\n";
    EXPECT_NE(parseSheet(sheet, "top", 1).error().find("SHEET 9999"), std::string::npos);
    Result<Eco> eco = parseEco("*QVECO* V1\nADDNET " + longWord + "\n*END*\n", "e");
    ASSERT_TRUE(eco.ok());
    EXPECT_EQ(eco.value().changes[0].operands[0].size(), longWord.size());
    SchematicDesign design{"top", {Sheet{}}};
    design.sheets[0].instances.push_back({"$1I99999999999999999999", "U1", "X", "-", {}, {}, 0});
    EXPECT_TRUE(validateDesign(design).ok());
    // Here the oversized number is the sheet part, which must be refused and not wrap round to
    // some valid sheet.
    design.sheets[0].instances[0].id = "$99999999999999999999I1";
    EXPECT_FALSE(validateDesign(design).ok());
}

}  // namespace
}  // namespace qv::designdata
