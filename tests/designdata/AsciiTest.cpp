/*
 * Checks how the text form of a design is read, written, validated and imported into a board.
 * Nearly every test starts from one fixture text, which is parsed whole, altered at one spot by a
 * string replacement, or given the board's first line so that it can serve as an import target.
 * Results are compared mainly as written text, so a single comparison covers content, order and
 * quoting together. The fault tables pin down the wording of messages and the line they name, and
 * the import tests also require that a refused file leaves the board's text as it was.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "TestSupport.h"
#include "designdata/AsciiChecks.h"
#include "designdata/AsciiFile.h"
#include "designdata/BoardImport.h"

namespace qv::designdata {
namespace {

namespace fx = fixtures;

// A failed parse is recorded as a test failure but does not stop the caller, which then works on
// an empty design. Follow-up failures after a parse error are therefore expected, and the first
// one reported is the one that matters.
AsciiDesign parseOk(const std::string& text, const char* name = "top.asc") {
    // The design first line is passed even for board texts. The reader takes the board first line
    // as well and sets `board` when it finds it, so this one helper serves both kinds of file.
    Result<AsciiDesign> design = parseAsciiDesign(text, fx::kDesignFirstLine, name);
    EXPECT_TRUE(design.ok()) << design.error();
    return design.ok() ? design.value() : AsciiDesign{};
}

// The fixture with `from` replaced by `to`.
std::string edited(const char* from, const char* to, std::string text = fx::kAscii) {
    // Only the first occurrence is replaced, so `from` must be long enough to pick the intended
    // place. "PIN 2 0 2" alone could match an earlier part type, for example, which is why one
    // case includes the PARTTYPE line after it.
    size_t at = text.find(from);
    // A `from` that is no longer in the fixture fails here by name. Without this check the
    // unchanged text would be parsed and the case would fail with a misleading message.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, std::string(from).size(), to);
    }
    return text;
}

TEST(AsciiDesignFile, ReadsEverySection) {
    AsciiDesign d = parseOk(fx::kAscii);
    EXPECT_FALSE(d.board);
    EXPECT_EQ(d.units, Units::Mils);
    EXPECT_EQ(d.sections, kAllSections);
    // The outer braces belong to the file and are not stored. Between them nothing is interpreted
    // except the nesting of braces: the `#` line and the blank line stay, and the first "}" closes
    // "{ nested" rather than the block.
    EXPECT_EQ(d.rules, (std::vector<std::string>{"CLEARANCE 8", "{ nested", "# kept as it stands",
                                                 "", "}", "TRACK_WIDTH 10"}));
    ASSERT_EQ(d.partTypes.size(), 3u);
    const AsciiPartType& nand = d.partTypes[0];
    EXPECT_EQ(nand.decals, (std::vector<std::string>{"DIP14", "SO14"}));
    ASSERT_EQ(nand.gates.size(), 2u);
    EXPECT_EQ(nand.gates[1].pins[2].name, "2Y");
    EXPECT_EQ(nand.signals[1].signal, "GND");
    // The order is that of the file, gate pins first and then signal pins, so 14 comes before 7
    // because its SIGNAL line does. Sorting the numbers would break this expectation.
    EXPECT_EQ(pinNumbersOf(nand),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "14", "7"}));

    const Placement* r2 = findPlacement(d, "R2");
    ASSERT_NE(r2, nullptr);
    EXPECT_TRUE(r2->placed);
    EXPECT_EQ(r2->x, -50.25);
    EXPECT_EQ(r2->side, Side::Bottom);
    EXPECT_EQ(r2->rotation, 180.5);
    // UNPLACED still yields a placement entry, with `placed` false, so the lookup finds R1 and
    // does not return null.
    EXPECT_FALSE(findPlacement(d, "R1")->placed);

    const AsciiNet* data = findNet(d, "DATA0");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pins, (std::vector<PinRef>{{"U1", "4"}, {"R2", "1"}}));
    // The lookup goes from a pin to its net and gives an index into `d.nets`, which holds only as
    // long as that list is not changed.
    std::optional<NetPinPlace> place = findNetOfPin(d, {"R2", "1"});
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(d.nets[place->net].name, "DATA0");
    EXPECT_EQ(partTypeOf(d, "R2")->name, "RES0805");
    // The file has this value in double quotes because of its space; reading removes them and
    // writing puts them back.
    EXPECT_EQ(d.attributes[1].value, "10 k");
}

TEST(AsciiDesignFile, WritesCanonicalTextBackAndHonoursTheMask) {
    AsciiDesign d = parseOk(fx::kAscii);
    // This equality holds only while the fixture is itself in canonical form. A fixture edited
    // with different spacing, quoting or line breaks would fail here although reading still
    // worked.
    EXPECT_EQ(writeAsciiDesign(d, fx::kDesignFirstLine, d.sections), fx::kAscii);
    EXPECT_EQ(writeAsciiDesign(d, fx::kDesignFirstLine, 0x805C0 | kSectionRules), fx::kAscii);

    // For the backward netlister: parts and nets only, and the rules with 0x4180.
    const std::string forDevezu = writeAsciiDesign(d, fx::kDesignFirstLine, 0x180 | 0x200);
    // The units line and *END* are written whatever the mask selects. The bit 0x200 adds nothing
    // to this text, and reading it back gives just the parts and nets bits.
    EXPECT_EQ(forDevezu,
              "!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTS*\nU1 7400 DIP14\nR1 RES0805 R0805\n"
              "R2 RES0805 R0805\n*NETS*\nNET CLK\nU1.1 R1.2\nNET DATA0\nU1.4 R2.1\nNET OUT\n"
              "U1.3\nNET VCC\nU1.14\n*END*\n");
    // The first line is whatever the caller passes, written without a check. This one is not a
    // line that the reader calls in this file would take.
    const std::string withRules = writeAsciiDesign(d, "!QVDES other", 0x4180);
    // `rfind` with position 0 can match only at the start, so this tests a prefix: the rules come
    // straight after the units, ahead of the parts and nets.
    EXPECT_EQ(withRules.rfind("!QVDES other\n*UNITS* MILS\n*RULES*\n{\nCLEARANCE 8\n", 0), 0u);

    // A file of parts and nets reads back as one, without part types to check against.
    AsciiDesign partsAndNets = parseOk(forDevezu);
    EXPECT_EQ(partsAndNets.sections, kSectionParts | kSectionNets);
    EXPECT_EQ(writeAsciiDesign(partsAndNets, fx::kDesignFirstLine, partsAndNets.sections),
              forDevezu);

    // What the rules filter leaves: the first line, the units and the rules block.
    AsciiDesign rulesOnly = parseOk("!QVDES-ASCII-DESIGN V1\n*UNITS* MM\n*RULES*\n{\nA\n}\n");
    EXPECT_EQ(rulesOnly.sections, kSectionRules);
    EXPECT_EQ(rulesOnly.units, Units::Millimetres);
    EXPECT_EQ(rulesOnly.rules, (std::vector<std::string>{"A"}));
}

TEST(AsciiDesignFile, BoardFilesHaveEverySection) {
    // The text has carriage returns, lacks several sections and stops without *END*. A board read
    // from it still counts as having all sections, which is what separates a board from a design
    // file, where `sections` records only those present.
    const std::string text =
        "*QVBOARD* V1\r\n*UNITS* MM\r\n*PARTTYPES*\r\nPARTTYPE RES R0805\r\n*PARTS*\r\n"
        "R1 RES R0805\r\n";
    AsciiDesign board = parseOk(text, "top.pcb");
    EXPECT_TRUE(board.board);
    EXPECT_EQ(board.sections, kAllSections);
    // Writing normalises the text: line ends become plain newlines, empty sections get their
    // header, the rules get an empty pair of braces, and R1, for which the input gave no
    // placement, is written as UNPLACED.
    EXPECT_EQ(writeBoard(board),
              "*QVBOARD* V1\n*UNITS* MM\n*RULES*\n{\n}\n*PARTTYPES*\nPARTTYPE RES R0805\n"
              "*PARTS*\nR1 RES R0805\n*PLACEMENT*\nR1 UNPLACED\n*NETS*\n*ATTRIBUTES*\n*END*\n");
    // ... and so the part type of every component must be there.
    Result<AsciiDesign> lacking =
        parseAsciiDesign("*QVBOARD* V1\n*UNITS* MM\n*PARTS*\nR1 RES R0805\n", "", "top.pcb");
    ASSERT_FALSE(lacking.ok());
    EXPECT_EQ(lacking.error(), "top.pcb:4: component R1: part type RES is not defined");
    // A reader of boards alone names the one first line it takes.
    EXPECT_EQ(parseAsciiDesign("*QVBOARD* V2\n", kBoardFirstLine, "top.pcb").error(),
              "top.pcb:1: the first line is not \"*QVBOARD* V1\"");
}

TEST(AsciiDesignFile, CodeMadeDesignRoundTrips) {
    AsciiDesign d = emptyBoard(Units::Millimetres);
    // These rules would suffer from any trimming: leading blanks, braces alone on their lines and
    // an empty last line. The braces must balance, since the reader finds the end of the block by
    // their nesting.
    d.rules = {"  indented", "{", "}", ""};
    // Names with blanks, double quotes and a leading `#` need quoting to survive, and the pin with
    // an empty name must still come back as a pin. The final 0 in these initialisers is the source
    // line, which a design made in code does not have.
    d.partTypes.push_back({"R \"x\"", {"A B", "C"}, {{0, {{"1", 0, ""}, {"2", 0, "#2"}}}}, {}, 0});
    for (int i = 0; i < 10; ++i) {
        d.components.push_back({"R " + std::to_string(i), "R \"x\"", "C", 0});
    }
    // The rotation lies just under the limit, as 360 itself is refused. Only one of the ten
    // components gets a placement, and validation accepts that.
    d.placements.push_back({"R 3", true, 0.125, -3, Side::Bottom, 359.5, 0});
    AsciiNet net{"#N", {}, 0};
    for (int i = 0; i < 10; ++i) {
        net.pins.push_back({"R " + std::to_string(i), "1"});
    }
    d.nets.push_back(net);
    d.attributes.push_back({"R 3", "Note", "", 0});
    ASSERT_TRUE(validateAsciiDesign(d, "made").ok()) << validateAsciiDesign(d, "made").error();

    const std::string text = writeBoard(d);
    EXPECT_NE(text.find("NET \"#N\"\n\"R 0.1\" \"R 1.1\""), std::string::npos);  // 8 pins a line
    // Ten pins at eight a line leave two for the second line. The newlines at both ends of the
    // pattern show that R 8 and R 9 stand there alone.
    EXPECT_NE(text.find("\n\"R 8.1\" \"R 9.1\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"R 3\" 0.125 -3 BOTTOM 359.5\n"), std::string::npos);
    AsciiDesign back = parseOk(text, "made.pcb");
    // The comparison is between the two texts, because the design read back carries line numbers
    // that the one made in code lacks.
    EXPECT_EQ(writeBoard(back), text);
}

TEST(AsciiDesignFile, ReadingRefusesFaultsWithFileAndLine) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"!QVDES-ASCII-DESIGN V1", "!QVDES-ASCII-DESIGN V2",
         "top.asc:1: the first line is neither"},
        {"*UNITS* MILS", "*UNITS* INCH", "top.asc:2: expected \"*UNITS* MILS|MM\""},
        {"*UNITS* MILS\n", "", "top.asc:2: expected \"*UNITS* MILS|MM\""},
        {"*RULES*\n{", "*RULES*\nCLEARANCE 8\n{",
         "top.asc:4: expected \"{\" to open the rules block"},
        {"TRACK_WIDTH 10\n}\n", "TRACK_WIDTH 10\n} x\n",
         "top.asc:11: the rules block must end with a line \"}\""},
        {"*PARTS*", "*PARTTYPES*", "top.asc:32: *PARTTYPES* is given twice or out of order"},
        {"*ATTRIBUTES*", "*NETS*", "top.asc:49: *NETS* is given twice or out of order"},
        {"PARTTYPE 7400 DIP14:SO14", "PARTTYPE 7400 DIP14::SO14",
         "top.asc:13: part type 7400: decal \"\" is empty"},
        {"PARTTYPE 7400 DIP14:SO14\n", "", "top.asc:13: \"GATE\" before the first PARTTYPE"},
        {"PIN 2 0 2\nPARTTYPE RES0603 R0603\n", "SIGNAL 9 X\nPIN 2 0 2\n",
         "top.asc:28: PIN outside a gate"},
        {"SIGNAL 14 VCC\n", "SIGNAL 14 VCC\nGATE 1\n", "top.asc:23: GATE after a SIGNAL line"},
        {"PIN 6 0 2Y\n", "",
         "part type 7400: gate B has 2 pins, an earlier gate of its swap type 3"},
        {"PIN 6 0 2Y", "PIN 3 0 2Y", "part type 7400: pin \"3\" is given twice"},
        {"PIN 6 0 2Y", "PIN 6 -1 2Y",
         "top.asc:21: the pin swap \"-1\" is not a number from 0 to 255"},
        {"PARTTYPE RES0603", "PARTTYPE RES0805", "top.asc:28: part type RES0805 is given twice"},
        {"R2 RES0805 R0805", "R1 RES0805 R0805", "top.asc:35: component R1 is given twice"},
        {"R2 RES0805 R0805", "R2 RES0402 R0805",
         "top.asc:35: component R2: part type RES0402 is not defined"},
        {"R2 RES0805 R0805", "R2 RES0805", "top.asc:35: expected \"<refdes> <part type> <decal>\""},
        {"R1 UNPLACED", "R1 PLACED", "top.asc:38: expected \"<refdes> <x> <y>"},
        {"R1 UNPLACED", "R1 1 2 TOP 360",
         "top.asc:38: placement of R1: coordinates out of range or rotation"},
        {"R1 UNPLACED", "R1 1 2 SIDE 0", "expected \"<refdes> <x> <y>"},
        {"R1 UNPLACED", "R3 UNPLACED", "top.asc:38: placement of R3, which is no component"},
        {"R1 UNPLACED", "U1 UNPLACED", "top.asc:38: placement of \"U1\" is empty or given twice"},
        {"NET CLK\n", "", "top.asc:41: pins before the first NET line"},
        {"U1.1 R1.2", "U1.1 R12", "top.asc:42: \"R12\" is not a pin <refdes>.<pin number>"},
        {"U1.1 R1.2", "U1.1 R3.2", "top.asc:41: net CLK: pin R3.2: there is no component R3"},
        {"U1.1 R1.2", "U1.1 R1.3", "net CLK: pin R1.3: part type RES0805 has no pin 3"},
        {"U1.3\n", "U1.1\n", "top.asc:45: net OUT: pin U1.1 is also on net CLK"},
        {"U1.3\n", "U1.3 U1.3\n", "net OUT: pin U1.3 is also on net OUT"},
        {"NET VCC", "NET CLK", "top.asc:47: net \"CLK\" is unnamed or given twice"},
        {"NET VCC", "NET VCC GND", "top.asc:47: expected \"NET <name>\""},
        {"R1 Value", "U1 Value", "top.asc:51: attribute Value of U1 is given twice"},
        {"R1 Value", "R9 Value", "top.asc:51: attribute Value of R9, which is no component"},
        {"U1 Value 74HC00", "U1 Value 74HC00 x",
         "top.asc:50: expected \"<refdes> <name> <value>\""},
        {"*PARTTYPES*", "PARTTYPE X Y", "top.asc:12: \"PARTTYPE\" outside a section"},
        {"*PARTTYPES*", "*PARTTYPES*\n*RULES*",
         "top.asc:13: *RULES* is given twice or out of order"},
        {"*PARTS*", "*parts*", "top.asc:32: expected \"GATE <swap type>"},
        {"TRACK_WIDTH 10\n}\n*PARTTYPES*", "TRACK_WIDTH 10\n",
         "top.asc:3: the rules block is not closed"},
        {"U1 Value 74HC00", "U1 Value \"74HC00", "top.asc:50: a double quote is not closed"},
        // A carriage return that does not end its line, inside the rules or before the one
        // that does.
        {"CLEARANCE 8\n", "CLEARANCE\r8\n",
         "top.asc:5: the rules line holds a carriage return inside it"},
        {"TRACK_WIDTH 10\n", "TRACK_WIDTH 10\r\r\n",
         "top.asc:10: the rules line holds a carriage return inside it"},
    };
    for (const Case& c : cases) {
        Result<AsciiDesign> d =
            parseAsciiDesign(edited(c.from, c.to), fx::kDesignFirstLine, "top.asc");
        // An accepted text ends the whole test, because `error()` is read next and there would be
        // no message to compare. A wrong message only fails its own row, and the loop goes on.
        ASSERT_FALSE(d.ok()) << c.to;
        EXPECT_NE(d.error().find(c.message), std::string::npos)
            << "got: " << d.error() << "\nwanted: " << c.message;
    }
    // Nothing after *END* is read.
    EXPECT_TRUE(
        parseAsciiDesign(std::string(fx::kAscii) + "garbage \"\n", fx::kDesignFirstLine, "top.asc")
            .ok());
}

// The board the import tests start from, and the text it has.
class Import : public ::testing::Test {
  protected:
    // Each test gets a new fixture object and so a fresh board. Within one test, successive calls
    // of `import` build on each other.
    Import() : board(parseOk(edited("!QVDES-ASCII-DESIGN V1", "*QVBOARD* V1"), "top.pcb")) {}

    // Imports `text` (an ASCII design file) and returns the message, or "" on success.
    std::string import(const std::string& text) {
        // The file is first parsed alone and must pass, so a message returned from here comes from
        // the import and not from reading.
        AsciiDesign file = parseOk(text);
        Result<void> r = importIntoBoard(board, file);
        return r.ok() ? std::string() : r.error();
    }

    AsciiDesign board;
};

TEST_F(Import, RulesOnlyFileChangesTheRulesAlone) {
    const std::string before = writeBoard(board);
    ASSERT_EQ(import("!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*RULES*\n{\nCLEARANCE 12\n}\n"), "");
    EXPECT_EQ(board.rules, (std::vector<std::string>{"CLEARANCE 12"}));
    // The expected text is made from the board's own earlier text with just the rules exchanged,
    // so a change in any other section would show as well.
    EXPECT_EQ(writeBoard(board), edited("CLEARANCE 8\n{ nested\n# kept as it stands\n\n}\n"
                                        "TRACK_WIDTH 10\n",
                                        "CLEARANCE 12\n", before));
}

TEST_F(Import, PartsReplaceTheComponentsKeepingPlacementByName) {
    // Part types are merged by name: CAP is added while the types already used by the board stay.
    // This import has to come first, because C1 in the next file needs CAP to be defined.
    ASSERT_EQ(import("!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTTYPES*\nPARTTYPE CAP C0805\n"
                     "GATE 0\nPIN 1 0 1\nPIN 2 0 2\n"),
              "");
    ASSERT_EQ(import("!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTS*\nR2 RES0603 R0603\n"
                     "U1 7400 SO14\nC1 CAP C0805\n*ATTRIBUTES*\nC1 Value 100n\n"
                     "U1 Value 74HCT00\n"),
              "");
    // The components now follow the order of the file, R2, U1, C1, and the placement lines follow
    // them. The file has no nets, so the board's remain, less the pins of removed components: CLK
    // loses R1.2 and keeps U1.1.
    const std::string text = writeBoard(board);
    // R1 is gone with its pin and attribute; R2 and U1 keep their placement; C1 is new, unplaced.
    EXPECT_NE(text.find("*PARTS*\nR2 RES0603 R0603\nU1 7400 SO14\nC1 CAP C0805\n*PLACEMENT*\n"
                        "R2 -50.25 0 BOTTOM 180.5\nU1 1200 800 TOP 90\nC1 UNPLACED\n*NETS*\n"
                        "NET CLK\nU1.1\nNET DATA0\nU1.4 R2.1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("*ATTRIBUTES*\nC1 Value 100n\nU1 Value 74HCT00\n*END*"), std::string::npos)
        << text;
    EXPECT_NE(text.find("PARTTYPE CAP C0805"), std::string::npos);
    EXPECT_NE(text.find("CLEARANCE 8"), std::string::npos);  // no rules section: kept
}

TEST_F(Import, PlacementAndNetsOfTheFileWin) {
    ASSERT_EQ(import("!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTS*\nU1 7400 DIP14\n"
                     "R1 RES0805 R0805\n*PLACEMENT*\nR1 10 20 TOP 0\n*NETS*\nNET N1\nU1.2 R1.1\n"),
              "");
    // U1 has no placement in the file and keeps the board's, whereas R1 takes the file's. The net
    // section replaces the nets as a whole, so N1 is the only one left.
    EXPECT_EQ(writeAsciiDesign(board, "x", kSectionPlacement | kSectionNets),
              "x\n*UNITS* MILS\n*PLACEMENT*\nU1 1200 800 TOP 90\nR1 10 20 TOP 0\n*NETS*\n"
              "NET N1\nU1.2 R1.1\n*END*\n");
    // An attribute section names only the components whose attributes it replaces.
    ASSERT_EQ(import("!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*ATTRIBUTES*\nR1 Tol 1%\n"), "");
    // For a component the section names, all its attributes are replaced: R1 loses Value and gains
    // Tol. U1 is not named and keeps its Value, which makes two in total.
    EXPECT_EQ(board.attributes.size(), 2u);
    EXPECT_EQ(board.attributes[1].value, "1%");
}

TEST_F(Import, InconsistentOrForeignFilesLeaveTheBoardAsItWas) {
    struct Case {
        const char* file;
        const char* message;
    };
    // Each file is valid alone, since it lacks the sections that would contradict it. The conflict
    // appears only in the merged result, as when RES0805 is redefined with one pin while CLK still
    // uses R1.2. Differing units are refused, not converted.
    const Case cases[] = {
        {"!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTS*\nU1 7404 DIP14\n",
         "the board after the import: component U1: part type 7404 is not defined"},
        {"!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*PARTTYPES*\nPARTTYPE RES0805 R0805\nGATE 0\n"
         "PIN 1 0 1\n",
         "the board after the import: net CLK: pin R1.2: part type RES0805 has no pin 2"},
        {"!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*NETS*\nNET X\nQ7.1\n",
         "the board after the import: net X: pin Q7.1: there is no component Q7"},
        {"!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*ATTRIBUTES*\nQ7 Value 1\n",
         "the board after the import: attribute Value of Q7, which is no component"},
        {"!QVDES-ASCII-DESIGN V1\n*UNITS* MM\n*RULES*\n{\n}\n",
         "the file is in MM, the board in MILS"},
    };
    const std::string before = writeBoard(board);
    for (const Case& c : cases) {
        EXPECT_EQ(import(c.file), c.message);
        // The cases share one board, so this also guarantees that the next case starts from the
        // same state.
        EXPECT_EQ(writeBoard(board), before);
    }
    // An empty board takes the file's units.
    board = emptyBoard();
    // The file's *PARTS* section is empty, so nothing but the units can change. Against the filled
    // board above, a file in MM was refused.
    EXPECT_EQ(import("!QVDES-ASCII-DESIGN V1\n*UNITS* MM\n*PARTS*\n"), "");
    EXPECT_EQ(board.units, Units::Millimetres);
}

}  // namespace
}  // namespace qv::designdata
