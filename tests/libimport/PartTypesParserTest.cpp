// The part types grammar and its checks, one small item per behaviour. The items are read
// from memory through the same line reader the import uses.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "libimport/LineReader.h"
#include "libimport/PartTypesReader.h"
#include "libtext/Units.h"

namespace qv::libimport {
namespace {

// An open in-memory file with the given text.
class MemoryFile {
  public:
    // The stream reads straight from text_'s buffer, so text_ must stay unchanged and alive until
    // the destructor has closed the stream. That holds because members are destroyed after the
    // destructor's body has run.
    explicit MemoryFile(std::string text) : text_(std::move(text)) {
        file_ = ::fmemopen(text_.data(), text_.size(), "r");
    }
    ~MemoryFile() {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    std::FILE* get() const { return file_; }

  private:
    std::string text_;
    std::FILE* file_ = nullptr;
};

// What one call of parse() leaves behind. The record is held by pointer, so the large tables stay
// off the stack and the struct is cheap to return.
struct Parsed {
    int result = 0;
    ItemProblem problem;
    std::unique_ptr<libtext::PartTypeRecord> record = std::make_unique<libtext::PartTypeRecord>();
    std::string nextLine;  // the line the reader left for the driver, "<eof>" at the end
};

// Plays the import driver for one item: it reads the header line itself, lets parsePartType take
// the lines that belong to the item, then reads one more line. That last line shows where the
// parser stopped, so an item that takes a line too many or too few is noticed.
Parsed parse(const std::string& text, int version = 3) {
    // Every item starts at a fresh unit mode, as after an import.
    libtext::setUnitMode(libtext::kUnitNotSet);
    Parsed p;
    MemoryFile file(text);
    LineReader lines(file.get());
    if (!lines.readLine()) {
        ADD_FAILURE() << "fixture without a header";
        return p;
    }
    p.result = parsePartType(lines, version, *p.record, p.problem);
    auto next = lines.readLine();
    // An owned copy is kept, since the reader and its file end with this function.
    p.nextLine = next ? std::string(*next) : "<eof>";
    return p;
}

// Reads a fixed character field up to its first NUL, so the field must hold one; bytes after it
// are not compared.
std::string text(const auto& field) {
    return std::string(field.data());
}

// ---- problems: message, appended values and the line logged --------------------------------

struct ProblemCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    std::string label;
    std::string item;
    int version;
    int message;
    // Compared in order and by kind: a number, a gate letter and a string are different values
    // even where they would print alike.
    std::vector<ProblemValue> values;
    std::string line;  // the offending line as logged
};

class PartTypeProblems : public ::testing::TestWithParam<ProblemCase> {};

// A rejected item must report the line that was current when the check failed, in its upper-cased
// form: the item "P DIP14 x" is logged as "P DIP14 X".
TEST_P(PartTypeProblems, RejectedWithMessageValuesAndLine) {
    const ProblemCase& c = GetParam();
    Parsed p = parse(c.item, c.version);
    EXPECT_EQ(p.result, kReaderRejected);
    EXPECT_EQ(p.problem.message, c.message);
    EXPECT_EQ(p.problem.values, c.values);
    EXPECT_TRUE(p.problem.withLine);
    EXPECT_EQ(p.problem.line, c.line);
}

// One character over the limit, as a name of 40 is accepted further down. These constants build on
// each other, and within one file they are initialised from top to bottom, so k41 has to stay
// first.
const std::string k41(41, 'N');
const std::string k41Line = k41 + " DIP14 I";
// The second decal is the one that is too long, yet the value expected with message 91 is DIP14,
// the name before it.
const std::string kLongDecalLine = "P DIP14:" + std::string(41, 'D') + " I";

using L = ProblemLetter;

// Many cases sit just past a limit that an accepted item meets elsewhere: 2049 pins against 2048,
// five letters in an alpha name against four, 250.01 mils against 250. Gate letters count from A,
// so B with A means the second gate disagrees with the first. In swap_pins_differ both gates have
// two pins, but their swap numbers run 1, 2 and 2, 1, so they are compared position by position.
// That check follows the pins, hence the pin line is logged and not the gate line. The 88 in
// pin_type is the character code of X.
INSTANTIATE_TEST_SUITE_P(
    Messages, PartTypeProblems,
    ::testing::Values(
        ProblemCase{"two_fields", "P DIP14\n", 3, 81, {}, "P DIP14"},
        ProblemCase{"two_letter_unit", "P DIP14 IM\n", 3, 81, {}, "P DIP14 IM"},
        ProblemCase{"unit_x", "P DIP14 x\n", 3, 81, {}, "P DIP14 X"},
        ProblemCase{"name_41", k41Line + "\n", 3, 90, {}, k41Line},
        ProblemCase{"gate_count", "p dip i TTL 0 101\n", 3, 87, {101L}, "P DIP I TTL 0 101"},
        ProblemCase{"sigpin_count", "P D I T 0 0 256\n", 3, 189, {256L}, "P D I T 0 0 256"},
        ProblemCase{"alpha_count", "P D I T 0 0 0 -1\n", 3, 607, {-1L}, "P D I T 0 0 0 -1"},
        ProblemCase{
            "decal_41", kLongDecalLine + "\n", 3, 91, {std::string("DIP14")}, kLongDecalLine},
        ProblemCase{"gate_line", "P D I T 0 1\nX1 2\n", 3, 82, {}, "X1 2"},
        ProblemCase{
            "gate_pin_count", "P D I T 0 2\nG0 0\nG0 2049\n", 3, 88, {L{'B'}, 2049L}, "G0 2049"},
        ProblemCase{"token_not_number", "P D I T 0 1\nG0 2\n1 A.0\n", 3, 83, {}, "1 A.0"},
        ProblemCase{"pin_number_0", "P D I T 0 1\nG0 1\n0.0.S\n", 3, 191, {0L}, "0.0.S"},
        ProblemCase{"pin_number_2049", "P D I T 0 1\nG0 1\n2049\n", 3, 191, {2049L}, "2049"},
        ProblemCase{"pin_twice_in_gate", "P D I T 0 1\nG0 3\n1 2\n1\n", 3, 204, {1L}, "1"},
        ProblemCase{"pin_type", "P D I T 0 1\nG0 1\n7.0.X.A\n", 3, 941, {7L, 88L}, "7.0.X.A"},
        ProblemCase{"swap_gates_differ",
                    "P D I T 0 2\nG1 4\n1 2 3 4\nG1 3\n5 6 7\n",
                    3,
                    203,
                    {L{'B'}, L{'A'}},
                    "5 6 7"},
        ProblemCase{"swap_pins_differ",
                    "P D I T 0 2\nG1 2\n1.1 2.2\nG1 2\n3.2 4.1\n",
                    3,
                    203,
                    {L{'B'}, L{'A'}},
                    "3.2 4.1"},
        ProblemCase{"sigpin_no_name", "P D I T 0 0 1\nSIGPIN 3 10\n", 3, 84, {}, "SIGPIN 3 10"},
        ProblemCase{
            "sigpin_not_keyword", "P D I T 0 0 1\nPIN 3 10 GND\n", 3, 84, {}, "PIN 3 10 GND"},
        ProblemCase{"sigpin_dimension_text",
                    "P D I T 0 0 1\nSIGPIN 3 1X GND\n",
                    3,
                    1211,
                    {std::string("1X")},
                    "SIGPIN 3 1X GND"},
        ProblemCase{
            "sigpin_number", "P D I T 0 0 1\nSIGPIN 0 10 GND\n", 3, 191, {0L}, "SIGPIN 0 10 GND"},
        ProblemCase{"sigpin_250_01_mils",
                    "P D I T 0 0 1\nSIGPIN 3 250.01 GND\n",
                    3,
                    194,
                    {3L, std::string("250.01")},
                    "SIGPIN 3 250.01 GND"},
        ProblemCase{"sigpin_negative",
                    "P D I T 0 0 1\nSIGPIN 3 -1 GND\n",
                    3,
                    194,
                    {3L, std::string("-1")},
                    "SIGPIN 3 -1 GND"},
        ProblemCase{"sigpin_metric_range",
                    "P D M T 0 0 1\nSIGPIN 3 6.351 GND\n",
                    3,
                    194,
                    {3L, std::string("6.351")},
                    "SIGPIN 3 6.351 GND"},
        ProblemCase{"signal_name_48",
                    "P D I T 0 0 1\nSIGPIN 3 1 " + std::string(48, 'S') + "\n",
                    3,
                    94,
                    {std::string(48, 'S')},
                    "SIGPIN 3 1 " + std::string(48, 'S')},
        ProblemCase{"sigpin_twice",
                    "P D I T 0 0 2\nSIGPIN 3 1 A\nSIGPIN 3 2 B\n",
                    3,
                    198,
                    {3L},
                    "SIGPIN 3 2 B"},
        ProblemCase{
            "alpha_5", "P D I T 0 0 0 2\nA1 ABCDE\n", 3, 605, {std::string("ABCDE")}, "A1 ABCDE"},
        ProblemCase{
            "alpha_twice", "P D I T 0 0 0 3\nA1\nB2 a1\n", 3, 606, {std::string("A1")}, "B2 A1"}),
    [](const auto& info) { return info.param.label; });

// ---- accepted items: what the record holds ---------------------------------------------------

TEST(PartTypeRead, HeaderAloneIsAPartType) {
    // Three fields are enough: the family becomes UND and the counts zero, so the next line is
    // left for the driver even though it looks like another header. Reading the unit also sets the
    // global unit mode, which later dimensions depend on.
    Parsed p = parse("p74 dip14 i\nNEXT ITEM I\n");
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(text(p.record->name), "P74");
    EXPECT_EQ(p.record->units, 'I');
    EXPECT_EQ(text(p.record->logicFamily), "UND");
    EXPECT_EQ(p.record->decalCount, 1);
    EXPECT_EQ(text(p.record->decalNames[0]), "DIP14");
    EXPECT_EQ(p.record->gateCount + p.record->attributeCount + p.record->signalPinCount +
                  p.record->alphaPinCount,
              0);
    EXPECT_EQ(p.nextLine, "NEXT ITEM I");
    EXPECT_EQ(libtext::getUnitMode(), libtext::kMils);
}

TEST(PartTypeRead, HeaderNumbersAndMetricUnit) {
    // Field 9 keeps its low 8 bits; field 10 is stored as read; M selects metric.
    Parsed p = parse("P D m CMOS 0 0 0 0 300 -7\n");
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(p.record->units, 'M');
    EXPECT_EQ(libtext::getUnitMode(), libtext::kMetric);
    // The family field keeps three letters, so CMOS is cut and not refused.
    EXPECT_EQ(text(p.record->logicFamily), "CMO");
    // 300 is 256 + 44, so 44 is stored.
    EXPECT_EQ(p.record->headerField9, 300 & 0xff);
    EXPECT_EQ(p.record->headerField10, -7);
}

TEST(PartTypeRead, NameOf40CharactersAndSeventeenDecals) {
    // 40 is the longest name taken; the 41 character one above gets message 90. The seventeenth
    // decal is dropped without a problem, so the count stays at 16 and index 15 holds D16.
    std::string name(40, 'Q');
    std::string decals;
    for (int i = 1; i <= 17; ++i) {
        decals += (i > 1 ? ":D" : "D") + std::to_string(i);
    }
    Parsed p = parse(name + " " + decals + " I\n");
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(text(p.record->name), name);
    EXPECT_EQ(p.record->decalCount, 16);
    EXPECT_EQ(text(p.record->decalNames[15]), "D16");
}

TEST(PartTypeRead, DecalListEndsAtAnEmptyName) {
    // Names after the empty one are not looked at, even a too long one.
    Parsed p = parse("P A::" + std::string(50, 'Z') + " I\n");
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(p.record->decalCount, 1);
}

TEST(PartTypeRead, LongLogicFamilyLeavesLaterFieldsAtTheirDefaults) {
    // Four letters are scanned for the family; the count scan then meets "EF" and stops, so
    // the "1 1" after it are not counts and no attribute or gate lines are read.
    Parsed p = parse("P D I ABCDEF 1 1\nNEXT D I\n");
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(text(p.record->logicFamily), "ABC");
    EXPECT_EQ(p.record->attributeCount, 0);
    EXPECT_EQ(p.record->gateCount, 0);
    EXPECT_EQ(p.nextLine, "NEXT D I");
}

TEST(PartTypeRead, AtLineIsTheAliasTextNotAnAttribute) {
    // The header's count of 2 covers the "@" line as well, so one attribute remains. The "@" text
    // is upper-cased, while the attribute keeps its mixed case.
    Parsed p = parse("\\00 D I TTL 2\n@?4ls 74f\n\"Value\" 7400\n");
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(text(p.record->atLineText), "?4LS 74F");
    EXPECT_EQ(p.record->attributeCount, 1);
    // An attribute is stored as name, byte 1, value, byte 0: 5 + 1 + 4 + 1 = 11 bytes. The literal
    // is split after \x01 because the digits of 7400 would otherwise be read as part of the hex
    // escape, and the length is given so that the closing NUL counts.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.record->attributes.data()),
                          p.record->attributeBytes()),
              std::string("Value\x01"
                          "7400\0",
                          11));
}

TEST(PartTypeRead, AttributeCountOf128OrMoreMeansNone) {
    Parsed p = parse("P D I TTL 384\nNEXT D I\n");  // low 8 bits 128: negative
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(p.nextLine, "NEXT D I");
}

// Makes the packed attributes readable: byte 1 becomes "=" and byte 0 becomes "|". Fixtures that
// use it should have neither character in their text, or the two could not be told apart.
std::string attributes(const libtext::PartTypeRecord& r) {
    std::string s(reinterpret_cast<const char*>(r.attributes.data()), r.attributeBytes());
    for (char& c : s) {
        c = c == 1 ? '=' : c == 0 ? '|' : c;
    }
    return s;
}

TEST(PartTypeRead, Version3AttributeLines) {
    // In the first line each doubled quote yields one quote, and the last of the three in a row
    // closes the name. A missing value is stored as an empty one, so its separator and end byte
    // are still there.
    Parsed p = parse(
        "P D I T 4\n"
        "\"Say \"\"hi\"\"\"   x y\n"  // doubled quotes inside the name, value after blanks
        "\"no close quote here\n"     // the rest of the line is the name
        "Plain name: not split\n"     // no quote: the whole line is the name
        "\"Empty\"\n");
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(p.record->attributeCount, 4);
    EXPECT_EQ(attributes(*p.record),
              "Say \"hi\"=x y|no close quote here=|Plain name: not split=|Empty=|");
}

TEST(PartTypeRead, Version2AttributeLines) {
    // Version 2 splits at the first colon, so later colons belong to the value. A leading "!" is
    // dropped, and quotes are ordinary characters here, unlike in version 3.
    Parsed p = parse(
        "P D I T 3\n"
        "!Cost:1.5:USD\n"
        "NoValue\n"
        "\"Quoted\":v\n",
        2);
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(attributes(*p.record), "Cost=1.5:USD|NoValue=|\"Quoted\"=v|");
}

TEST(PartTypeRead, AttributeNameKeeps255Characters) {
    // The 45 surplus letters are skipped up to the colon, so the value is still found. The name is
    // cut, not refused.
    Parsed p = parse("P D I T 1\n" + std::string(300, 'a') + ":v\n", 2);
    ASSERT_EQ(p.result, kReaderStored);
    EXPECT_EQ(attributes(*p.record), std::string(255, 'a') + "=v|");
}

TEST(PartTypeRead, GateFormsPinTokensAndNames) {
    // Each gate line gives a swap type and a pin count, then tokens of the form
    // number.swap.type.name are read until that count is met. The gates take 3, 2, 0 and 0 pins,
    // which lie one after another in the shared pins table: indexes 0 to 2 for the first gate, 3
    // and 4 for the second.
    Parsed p = parse(
        "P D I T 0 4\n"
        "G:GA:GB:GC:GD:GE 0 3\n"  // five names: four kept
        "1.2.s.in1 2.0\n"         // tokens run on over two lines
        "3.1.B.out 99 98\n"       // extra tokens after the last pin are dropped
        "S7 2\n"
        "1.0.P 2\n"
        "G3 -1\n"  // an empty gate reads no tokens
        "g:" +
        std::string(41, 'X') +
        ":OK 0 0\n"  // a too long name ends the list quietly
        "NEXT D I\n");
    ASSERT_EQ(p.result, kReaderStored) << p.problem.message;
    const libtext::PartTypeRecord& r = *p.record;
    ASSERT_EQ(r.gateCount, 4);
    EXPECT_EQ(r.gates[0].pinCount, 3);
    EXPECT_EQ(r.gates[0].swapType, 0);
    EXPECT_EQ(r.gates[0].nameCount, 4);
    EXPECT_EQ(text(r.gateDecalNames[0][3]), "GD");
    // An S line stores 255 as its swap type, whatever number follows the letter: here it was 7.
    EXPECT_EQ(r.gates[1].swapType, 255);
    EXPECT_EQ(r.gates[1].pinCount, 2);
    EXPECT_EQ(r.gates[2].pinCount, 0);
    // The long name ends the list before OK is reached, so no name is kept. In the header's decal
    // list the same length is an error.
    EXPECT_EQ(r.gates[3].nameCount, 0);
    ASSERT_EQ(r.pinsFilled(), 5);
    EXPECT_EQ(r.pins[0].pinNumber, 1);
    EXPECT_EQ(r.pins[0].pinSwap, 2);
    EXPECT_EQ(r.pins[0].pinType, 'S');
    EXPECT_EQ(r.pinName(r.pins[0]), "IN1");
    // The token "2.0" gives neither type nor name, so the type falls back to U and the offset -1
    // marks a pin without a name.
    EXPECT_EQ(r.pins[1].pinType, 'U');
    EXPECT_EQ(r.pins[1].nameOffset, -1);
    EXPECT_EQ(r.pinName(r.pins[2]), "OUT");
    EXPECT_EQ(r.pins[3].pinType, 'P');
    EXPECT_EQ(r.pins[4].pinNumber, 2);
    EXPECT_EQ(p.nextLine, "NEXT D I");
}

TEST(PartTypeRead, GatesOfOneSwapTypeThatAgreeAndSBlocksThatNeedNot) {
    // A pin number must be unique within its gate, not within the part. The two G1 gates also have
    // equal pin counts and swap numbers, as their shared type requires. The S gates differ with 2
    // and 3 pins, but are not compared with each other.
    Parsed p = parse(
        "P D I T 0 4\n"
        "G1 2\n1.1 2.2\n"
        "G1 2\n1.1 2.2\n"  // the same pin numbers again, in another gate
        "S0 2\n5 6\n"
        "S0 3\n7 8 9\n");
    EXPECT_EQ(p.result, kReaderStored) << p.problem.message;
}

TEST(PartTypeRead, SignalPinsAtTheLargestDimensionAndAlphaNames) {
    Parsed p = parse(
        "P D I T 0 0 2 3\n"
        "sigpin 3 250 gnd\n"
        "SIGPIN 4 0.0005 VCC\n"
        "a1 BBBB\n"
        "c3 extra\n");
    ASSERT_EQ(p.result, kReaderStored) << p.problem.message;
    const libtext::PartTypeRecord& r = *p.record;
    // One mil is 38100 stored units: 250 x 38100 = 9525000, the largest dimension accepted. The
    // next pin's 0.0005 mils come to 19.05, stored as 19.
    EXPECT_EQ(r.signalPins[0].dimension, 9525000);
    EXPECT_EQ(text(r.signalPins[0].signalName), "GND");
    EXPECT_EQ(r.signalPins[1].dimension, 19);
    ASSERT_EQ(r.alphaPinCount, 3);
    EXPECT_EQ(text(r.alphaPinNames[1]), "BBBB");
    // C3 is the third of three names, so "extra" on the same line is ignored.
    EXPECT_EQ(text(r.alphaPinNames[2]), "C3");
}

// ---- end of the file inside an item -----------------------------------------------------------

struct EndCase {
    std::string label;
    std::string item;
    int message;  // 0: no log entry
};

class PartTypeEndOfFile : public ::testing::TestWithParam<EndCase> {};

// The end of the file is a result of its own, not a rejection. There is no offending line to log,
// so the problem carries the item's name instead.
TEST_P(PartTypeEndOfFile, ReportedAsEndOfFile) {
    Parsed p = parse(GetParam().item);
    EXPECT_EQ(p.result, kReaderEndOfFile);
    EXPECT_EQ(p.problem.message, GetParam().message);
    EXPECT_FALSE(p.problem.withLine);
    EXPECT_EQ(p.problem.itemName, "P");
}

// Each item promises more than it holds. In pin_tokens the blank last line does not count as a
// token line, so the third pin is still missing. The end inside the signal pins is the one that
// gives no message.
INSTANTIATE_TEST_SUITE_P(
    Sections, PartTypeEndOfFile,
    ::testing::Values(EndCase{"attributes", "P D I T 2\nA:1\n", 1614},
                      EndCase{"gate_line", "P D I T 0 2\nG0 1\n1\n", 1614},
                      EndCase{"pin_tokens", "P D I T 0 1\nG0 3\n1 2\n\n", 1614},
                      EndCase{"signal_pins", "P D I T 0 0 2\nSIGPIN 1 1 A\n", 0},
                      EndCase{"alpha_names", "P D I T 0 0 0 2\nA1\n", 1614}),
    [](const auto& info) { return info.param.label; });

// ---- the record's own limits, which the grammar does not bound ---------------------------------

TEST(PartTypeRead, TotalsBeyondTheRecordAreItemErrors) {
    // "@" text of 128 characters.
    Parsed at = parse("P D I T 1\n@" + std::string(128, 'A') + "\n");
    EXPECT_EQ(at.result, kReaderRejected);
    EXPECT_EQ(at.problem.message, kMsgAtTextTooLong);

    // 2,049 pins over two gates.
    std::string pins;
    // A line break after every 50 numbers keeps the lines far below the reader's 2303 bytes. On a
    // single line the list would be cut into pieces, possibly in the middle of a number.
    for (int i = 1; i <= 2048; ++i) {
        pins += std::to_string(i) + (i % 50 == 0 ? "\n" : " ");
    }
    Parsed many = parse("P D I T 0 2\nG0 2048\n" + pins + "\nG0 1\n1\n");
    EXPECT_EQ(many.result, kReaderRejected);
    EXPECT_EQ(many.problem.message, kMsgTooManyPins);
    // The first gate has filled all 2048 places, so the second is refused at its gate line, before
    // its pin is read. The values are that gate's letter and its own count of 1, not the total.
    EXPECT_EQ(many.problem.values, (std::vector<ProblemValue>{ProblemLetter{'B'}, 1L}));
    EXPECT_EQ(many.problem.line, "G0 1");

    // Attribute area: 127 attributes of about 260 bytes each pass 32768 bytes.
    std::string attrs;
    // Each attribute takes 250 + 1 + 10 + 1 = 262 bytes, so 125 of them fit in 32768 and the next
    // does not. 127 is the largest count the header's signed 8 bits can give.
    for (int i = 0; i < 127; ++i) {
        attrs += std::string(250, 'n') + ":" + std::string(10, 'v') + "\n";
    }
    Parsed area = parse("P D I T 127\n" + attrs, 2);
    EXPECT_EQ(area.result, kReaderRejected);
    EXPECT_EQ(area.problem.message, kMsgAttributeAreaFull);

    // Pin names: 2,048 pins with 16-character names need 34,816 bytes.
    std::string named;
    // A name takes 16 digits and an end byte, and 17 x 2048 = 34816. The pin count itself is at
    // its limit but allowed, so the names are what fails. The type U is written out because the
    // name is the fourth part of a token.
    for (int i = 1; i <= 2048; ++i) {
        char token[40];
        std::snprintf(token, sizeof token, "%d.0.U.%016d\n", i, i);
        named += token;
    }
    Parsed names = parse("P D I T 0 1\nG0 2048\n" + named);
    EXPECT_EQ(names.result, kReaderRejected);
    EXPECT_EQ(names.problem.message, kMsgPinNameAreaFull);
}

// The import reads part type after part type into one record, cleared in between: whatever an
// item filled (also one rejected half way), the record is as a new one afterwards.
TEST(PartTypeRead, ClearedRecordIsAsANewOne) {
    // Compares raw storage, so the table must hold its elements inside itself, as a fixed array
    // does; padding between fields would count too.
    auto bytes = [](const auto& table) {
        return std::string(reinterpret_cast<const char*>(table.data()), sizeof table);
    };
    // Whole tables are compared, not just the entries in use, so leftovers beyond a count are
    // found. A field added to the record must be added here as well, or its clearing goes
    // untested.
    auto same = [&](const libtext::PartTypeRecord& a, const libtext::PartTypeRecord& b) {
        bool signalPinsEqual = true;
        for (int i = 0; i < libtext::kMaxSignalPins; ++i) {
            signalPinsEqual = signalPinsEqual &&
                              a.signalPins[i].pinNumber == b.signalPins[i].pinNumber &&
                              a.signalPins[i].dimension == b.signalPins[i].dimension &&
                              a.signalPins[i].signalName == b.signalPins[i].signalName;
        }
        return a.name == b.name && a.units == b.units && a.headerField10 == b.headerField10 &&
               a.alphaPinCount == b.alphaPinCount && a.signalPinCount == b.signalPinCount &&
               a.gateCount == b.gateCount && a.attributeCount == b.attributeCount &&
               a.decalCount == b.decalCount && a.headerField9 == b.headerField9 &&
               a.logicFamily == b.logicFamily && a.atLineText == b.atLineText &&
               a.attributes == b.attributes && bytes(a.gates) == bytes(b.gates) &&
               bytes(a.pins) == bytes(b.pins) && signalPinsEqual &&
               bytes(a.alphaPinNames) == bytes(b.alphaPinNames) && a.pinNameText == b.pinNameText &&
               bytes(a.decalNames) == bytes(b.decalNames) &&
               bytes(a.gateDecalNames) == bytes(b.gateDecalNames) &&
               a.pinsFilled() == b.pinsFilled() && a.attributeBytes() == b.attributeBytes() &&
               a.pinNameBytes() == b.pinNameBytes();
    };
    std::string manyPins;
    for (int i = 1; i <= 2048; ++i) {
        manyPins += std::to_string(i) + ".1.B.N" + std::to_string(i) + "\n";
    }
    // The first item puts something into every section. The second fills the pins table and is
    // refused with the names already stored; these are short enough not to overrun the name area
    // first. The third stops among its alpha names.
    const std::string items[] = {
        "P DA:DB:DC M LIN 2 2 1 2 7 9\n@?4LS\n\"A\" 1\nG:X:Y 1 2\n1.1.S.A 2.0.B.B\n"
        "G:X 1 2\n1.1 2.0\nSIGPIN 3 1.5 VCC\nA1 B2\n",
        "Q D I UND 0 2\nG0 2048\n" + manyPins + "G0 1\n1\n",  // rejected at the second gate
        "R D I UND 0 0 0 3\nA1 A2 A1\n",                      // rejected: a name twice
    };
    libtext::PartTypeRecord fresh;
    auto reused = std::make_unique<libtext::PartTypeRecord>();
    for (const std::string& item : items) {
        SCOPED_TRACE(item.substr(0, 20));
        libtext::setUnitMode(libtext::kUnitNotSet);
        MemoryFile file(item);
        LineReader lines(file.get());
        ASSERT_TRUE(lines.readLine());
        ItemProblem problem;
        // The result is not checked, since two of the items are meant to be rejected and the
        // record's state is what matters.
        parsePartType(lines, 3, *reused, problem);
        // Shows that the item did fill something; without this, the comparison after clearing
        // could pass for an untouched record.
        EXPECT_FALSE(same(*reused, fresh));
        reused->clearFilled();
        EXPECT_TRUE(same(*reused, fresh));
    }
}

}  // namespace
}  // namespace qv::libimport
