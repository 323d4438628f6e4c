/*
 * Tests reading, querying, checking and saving schematic projects, mostly by way of files in a
 * temporary folder. The fixture texts are written out, read back through the project or design
 * readers, and then queried or compared with what the writers produce. The refusal tests are
 * tables: each case swaps one piece of a valid text and looks for part of the resulting message.
 * Line numbers in those messages count from 1 in the text after the edit, so they depend on the
 * exact layout of the fixtures.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Fixtures.h"
#include "TestSupport.h"
#include "designdata/PartTypeFile.h"
#include "designdata/SchematicChecks.h"
#include "designdata/SchematicProject.h"
#include "designdata/SheetFile.h"

namespace qv::designdata {
namespace {

namespace fx = fixtures;

// A project folder holding the fixture design "top" (sheets 1 and 2) and its part types.
class ProjectFolder : public ::testing::Test {
  protected:
    // Also called by hand inside a test, to put the three files back between cases. An existing
    // SCH folder is no error for create_directories, but other files added by a test are not
    // removed.
    void SetUp() override {
        std::filesystem::create_directories(dir.file("SCH"));
        test::writeFile(dir.file("SCH/top.1"), fx::kSheet1);
        test::writeFile(dir.file("SCH/top.2"), fx::kSheet2);
        test::writeFile(dir.file("parttypes.def"), fx::kPartTypes);
    }

    // A failed read is recorded and an empty project returned, so the calling test runs on.
    // Callers must check the number of sheets before they index into them.
    SchematicProject readFixture() {
        Result<SchematicProject> project = readProject(dir.path(), "top");
        EXPECT_TRUE(project.ok()) << project.error();
        return project.ok() ? project.value() : SchematicProject{};
    }

    // GoogleTest builds a new fixture object for each test, so files written by one test are not
    // seen by the next.
    test::TempDir dir;
};

TEST_F(ProjectFolder, ReadsTheDesignAndAnswersQueries) {
    SchematicProject project = readFixture();
    const SchematicDesign& design = project.design;
    ASSERT_EQ(design.sheets.size(), 2u);
    EXPECT_EQ(design.name, "top");

    const Instance* u1a = findInstance(design, "$1I12");
    ASSERT_NE(u1a, nullptr);
    EXPECT_EQ(u1a->refdes, "U1");
    EXPECT_EQ(u1a->gate, "A");
    // The file holds "say ""hi"""; inside quotes a doubled quote stands for one.
    EXPECT_EQ(attributeValue(u1a->attributes, "Comment"), "say \"hi\"");
    // An absent attribute gives nullopt, which keeps it apart from one whose value is empty.
    EXPECT_EQ(attributeValue(u1a->attributes, "Missing"), std::nullopt);
    ASSERT_EQ(u1a->pins.size(), 3u);
    EXPECT_EQ(u1a->pins[2].number, "3");
    EXPECT_EQ(u1a->pins[2].name, "1Y");
    EXPECT_EQ(findInstance(design, "$2I12"), nullptr);  // same number, other sheet

    // U1 is one part drawn as two instances, gate A on sheet 1 and gate B on sheet 2. They come
    // back in sheet order.
    std::vector<const Instance*> u1 = instancesOf(design, "U1");
    ASSERT_EQ(u1.size(), 2u);
    EXPECT_EQ(u1[1]->id, "$2I3");
    // The sheet is the number between $ and I. Without digits there the answer is 0, which cannot
    // be a sheet because sheets count from 1.
    EXPECT_EQ(sheetOfInstance("$12I3"), 12);
    EXPECT_EQ(sheetOfInstance("$I3"), 0);

    std::optional<SegmentPlace> clk = findPinPlace(design, "$1I12", "2");
    ASSERT_TRUE(clk.has_value());
    EXPECT_EQ(clk->sheet, 1);
    EXPECT_EQ(clk->net->name, "CLK");
    // Compares addresses: the place points into the design itself, so it is good only while the
    // design lives and its vectors are not changed.
    EXPECT_EQ(clk->segment, &clk->net->segments[1]);
    std::optional<SegmentPlace> out = findPinPlace(design, "$2I3", "6");
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->net->name, "OUT 1");
    EXPECT_FALSE(findPinPlace(design, "$2I3", "5").has_value());  // not wired

    std::optional<SegmentPlace> label = findLabel(design, "#OUT");
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->sheet, 2);
    EXPECT_EQ(label->net->name, "OUT 1");
    EXPECT_EQ(findLabel(design, "DATA0")->net->name, "DATA0");
    // CLK has segments without a label on both sheets, yet an empty label must not find them.
    EXPECT_FALSE(findLabel(design, "").has_value());

    const PartTypeDefinition* nand = findPartTypeDefinition(project.partTypes, "7400");
    ASSERT_NE(nand, nullptr);
    EXPECT_EQ(nand->decals, (std::vector<std::string>{"DIP14", "SO14"}));
    EXPECT_EQ(nand->gates.size(), 2u);
    EXPECT_EQ(nand->signals[0].dimension, 12.5);
    // The type's line UNITS M is read as millimetres.
    EXPECT_EQ(findPartTypeDefinition(project.partTypes, "RES0805")->units, Units::Millimetres);
}

// Proves that nothing is lost or reordered between reading and writing, including quoted names
// such as "OUT 1", doubled quotes and the dimension 12.5. It holds only because the fixtures are
// already in the writer's own form.
TEST_F(ProjectFolder, WritesCanonicalFilesBackByteForByte) {
    SchematicProject project = readFixture();
    EXPECT_EQ(writeSheet(project.design, 1), fx::kSheet1);
    EXPECT_EQ(writeSheet(project.design, 2), fx::kSheet2);
    EXPECT_EQ(writePartTypeDefinitions(project.partTypes), fx::kPartTypes);
}

TEST_F(ProjectFolder, SheetsRunUpToTheFirstMissingNumber) {
    // Number 3 is missing, so reading stops after sheet 2. The content would be refused if this
    // file were opened, so a successful read shows that it was not.
    test::writeFile(dir.file("SCH/top.4"), "not read at all");
    EXPECT_EQ(readFixture().design.sheets.size(), 2u);

    // Something that exists under the next sheet's name but is not a file must be an error. Taking
    // it for the end of the design would silently drop sheets.
    std::filesystem::create_directory(dir.file("SCH/top.3"));
    Result<SchematicDesign> folder = readDesign(dir.path(), "top");
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.error().find("SCH/top.3: is not a regular file"), std::string::npos);

    Result<SchematicDesign> missing = readDesign(dir.path(), "other");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("has no sheet 1"), std::string::npos);
}

TEST_F(ProjectFolder, SaveWritesSheetsAndRemovesStaleOnes) {
    SchematicProject project = readFixture();
    // Written only after the fixture is read: these copies say SHEET 2 inside files numbered 3 and
    // 4, and reading them would fail.
    test::writeFile(dir.file("SCH/top.3"), fx::kSheet2);
    test::writeFile(dir.file("SCH/top.4"), fx::kSheet2);
    project.design.sheets.pop_back();
    project.design.sheets[0].instances.pop_back();  // R1 goes, and with it its connection
    // Takes out CONN $1I20 2. Left in, it would name an instance no longer on the sheet and the
    // save would be refused.
    project.design.sheets[0].nets[0].segments[0].connections.pop_back();

    ASSERT_TRUE(saveDesign(dir.path(), project.design).ok());
    EXPECT_FALSE(std::filesystem::exists(dir.file("SCH/top.3")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("SCH/top.4")));
    Result<SchematicDesign> back = readDesign(dir.path(), "top");
    ASSERT_TRUE(back.ok()) << back.error();
    // One sheet also shows that the old top.2 is gone, since reading would have gone on to it.
    ASSERT_EQ(back.value().sheets.size(), 1u);
    EXPECT_EQ(test::readFile(dir.file("SCH/top.1")), writeSheet(project.design, 1));
    EXPECT_EQ(back.value().sheets[0].instances.size(), 1u);

    // A design that fails its checks is not written.
    project.design.sheets[0].instances[0].id = "$2I12";
    // The id now names sheet 2 while the instance stands on sheet 1. The design read back before
    // this change still describes the file, so the comparison below shows that the refused save
    // left it alone.
    Result<void> refused = saveDesign(dir.path(), project.design);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("does not name sheet 1"), std::string::npos);
    EXPECT_EQ(test::readFile(dir.file("SCH/top.1")), writeSheet(back.value(), 1));

    ASSERT_TRUE(savePartTypeDefinitions(dir.path(), project.partTypes).ok());
    EXPECT_EQ(test::readFile(dir.file("parttypes.def")), fx::kPartTypes);
}

// The name becomes part of a file path, so separators and dot names could point outside the
// folder. A dot within a longer name, as in top.v2, is allowed. The same names must also fail
// validateDesign, which guards designs made in code.
TEST(DesignNames, NamesThatWouldLeaveTheProjectAreRefused) {
    for (const char* name : {"", ".", "..", "../x", "a/b", "a\\b", "a\nb"}) {
        EXPECT_FALSE(isDesignName(name)) << name;
        SchematicDesign design{name, {Sheet{}}};
        EXPECT_FALSE(validateDesign(design).ok()) << name;
    }
    EXPECT_TRUE(isDesignName("top.v2"));
    test::TempDir dir;
    EXPECT_FALSE(readDesign(dir.path(), "../top").ok());
}

// Covers names that cannot be written bare: with spaces, quotes, a tab or a leading #, and empty
// ones. One segment has a connection but no label, the other a label but no connection.
TEST(Sheets, CodeMadeDesignRoundTripsWithAwkwardNames) {
    SchematicDesign design;
    design.name = "my top";
    Instance odd{"$1I7", "R 1", "RES \"x\"", "-", {{"#note", ""}, {"Value", "a\tb"}}, {}, 0};
    odd.pins = {{"1", "", 0}, {"2", "#2", 0}};
    SchematicNet net{"N \"1\"", {{"", {{"$1I7", "1", 0}}, 0}, {"#L", {}, 0}}, 0};
    design.sheets.push_back({{odd}, {net}});
    // The design must pass the checks first, or a failure further on could come from bad test data
    // instead of the writer or reader.
    ASSERT_TRUE(validateDesign(design).ok()) << validateDesign(design).error();

    const std::string text = writeSheet(design, 1);
    Result<Sheet> back = parseSheet(text, "my top", 1);
    ASSERT_TRUE(back.ok()) << back.error();
    SchematicDesign again{"my top", {back.value()}};
    // Equal text alone would not show that the values survived, as a loss in the first writing
    // would simply repeat. The two lines below therefore look at parsed values.
    EXPECT_EQ(writeSheet(again, 1), text);
    EXPECT_EQ(back.value().instances[0].attributes[1].value, "a\tb");
    EXPECT_EQ(back.value().nets[0].segments[1].label, "#L");
}

// Each case replaces one piece of the fixture's sheet 1 and expects the read to fail with a
// message naming the file, the line and the fault.
TEST(Sheets, ReadingRefusesFaultsWithFileAndLine) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        // the file's own form
        {"*QVSCH-SHEET* V1", "*QVSCH-SHEET* V2", "SCH/top.1:1: the first line is not"},
        {"DESIGN top", "DESIGN other", "SCH/top.1:2: DESIGN other in the file of design top"},
        {"SHEET 1", "SHEET 2", "SCH/top.1:3: SHEET 2 in the file of sheet 1"},
        {"SHEET 1\n", "", "SCH/top.1:3: expected \"SHEET <number>\""},
        {"  PIN 2 1B\n", "  PIN 2\n", "SCH/top.1:8: expected \"ATTR"},
        {"  PIN 2 1B\n", "  PINS 2 1B\n", "SCH/top.1:8: expected \"ATTR"},
        {"  SEGMENT CLK\n", "", "SCH/top.1:16: CONN before the first SEGMENT of NET CLK"},
        {"NET DATA0\n  SEGMENT DATA0\nEND\n", "NET DATA0\n",
         "SCH/top.1:22: NET DATA0 is not closed"},
        {"INSTANCE $1I20 R1 RES0805 -", "INSTANCE $1I20 R1 RES0805",
         "SCH/top.1:11: expected \"INSTANCE"},
        {"NET DATA0", "WIRE DATA0", "SCH/top.1:22: expected INSTANCE or NET, found \"WIRE\""},
        {"ATTR Value 74HC00", "ATTR Value \"74HC00", "SCH/top.1:5: a double quote is not closed"},
        // the design's checks
        {"$1I20 R1", "$1I12 R1",
         "SCH/top.1:11: instance id $1I12 is used twice (first at SCH/top.1:4)"},
        {"$1I20 R1", "$2I20 R1", "SCH/top.1:11: instance id $2I20 does not name sheet 1"},
        {"$1I20 R1", "$1I020 R1", "SCH/top.1:11: instance id \"$1I020\" is not of the form"},
        {"$1I20 R1", "1I20 R1", "is not of the form"},
        {"$1I20 R1 RES0805", "$1I20 U1 RES0805",
         "SCH/top.1:11: U1 is of part type RES0805 here and of 7400"},
        {"$1I20 R1 RES0805 -", "$1I20 U1 7400 A",
         "SCH/top.1:11: gate A of U1 is used twice (first at SCH/top.1:4)"},
        {"$1I20 R1 RES0805 -", "$1I20 U1 7400 -", "SCH/top.1:11: U1 mixes the gate \"-\""},
        {"$1I20 R1 RES0805 -", "$1I20 R1 RES0805 a",
         "gate \"a\" is neither a letter A to Z nor \"-\""},
        {"  PIN 2 2\n", "  PIN 1 2\n", "SCH/top.1:13: instance $1I20: pin 1 is given twice"},
        {"  PIN 2 2\n", "  PIN 2.1 2\n", "pin number \"2.1\" is not valid"},
        {"  ATTR Comment", "  ATTR Value", "attribute \"Value\" is empty, given twice"},
        {"    CONN $1I20 2", "    CONN $1I21 2",
         "SCH/top.1:18: CONN $1I21 2: no instance $1I21 on this sheet"},
        {"    CONN $1I20 2", "    CONN $2I3 4",
         "SCH/top.1:18: CONN $2I3 4: no instance $2I3 on this sheet"},
        {"    CONN $1I20 2", "    CONN $1I20 3",
         "SCH/top.1:18: CONN $1I20 3: instance $1I20 has no pin 3"},
        {"    CONN $1I12 2", "    CONN $1I12 1",
         "SCH/top.1:20: CONN $1I12 1: the pin is on two segments (first at SCH/top.1:17)"},
        {"  SEGMENT DATA0", "  SEGMENT CLK", "SCH/top.1:23: label CLK is on nets CLK and DATA0"},
        {"NET DATA0", "NET CLK", "SCH/top.1:22: net CLK is given twice on this sheet"},
    };
    for (const Case& c : cases) {
        std::string text = fx::kSheet1;
        // Only the first match is replaced, so a case's text must be long enough to hit the
        // intended line: "$1I20 R1" finds the INSTANCE line, not the CONN.
        size_t at = text.find(c.from);
        // Stops when a changed fixture no longer holds the piece; replace would throw at npos.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);

        // Each case gets its own folder with sheet 1 alone. There are no part types in it, so only
        // the sheet's form and the design's own checks can refuse it.
        test::TempDir dir;
        std::filesystem::create_directories(dir.file("SCH"));
        test::writeFile(dir.file("SCH/top.1"), text);
        Result<SchematicDesign> design = readDesign(dir.path(), "top");
        ASSERT_FALSE(design.ok()) << c.to;
        EXPECT_NE(design.error().find(c.message), std::string::npos)
            << "got: " << design.error() << "\nwanted: " << c.message;
    }
}

// Design against part types: each case edits one line of one sheet of a valid project.
TEST_F(ProjectFolder, InstancesAreCheckedAgainstTheirPartTypes) {
    struct Case {
        int sheet;
        const char* from;
        const char* to;
        const char* message;
    };
    // Each edit must pass the design's own checks to get as far as the part types. That is why the
    // ungated 7400 is called U2, as U1 would be refused for mixing "-" with a letter, and why pin
    // 5 is the one removed or renumbered, as no CONN uses it. Gate letters follow the order of the
    // GATE blocks: 7400 has two, so A and B exist and C does not.
    const Case cases[] = {
        {1, "R1 RES0805 -", "R1 RES0603 -",
         "SCH/top.1:11: instance $1I20 (R1): part type RES0603 is not defined"},
        {1, "R1 RES0805 -", "R1 RES0805 A", "part type RES0805 has no gate A (its gate is \"-\")"},
        {1, "R1 RES0805 -", "U2 7400 -",
         "SCH/top.1:11: instance $1I20 (U2): part type 7400 has 2 gates: a gate letter is needed"},
        {2, "U1 7400 B", "U1 7400 C",
         "SCH/top.2:4: instance $2I3 (U1): part type 7400 has no gate C"},
        {2, "  PIN 5 2B\n", "", "its pin numbers are not those of gate B of 7400"},
        {2, "  PIN 5 2B\n", "  PIN 9 2B\n", "its pin numbers are not those of gate B of 7400"},
    };
    for (const Case& c : cases) {
        // Restores both sheets. Without this the fault left in sheet 1 by the third case would
        // still be there when the fourth edits sheet 2.
        SetUp();
        std::string sheet = c.sheet == 1 ? fx::kSheet1 : fx::kSheet2;
        sheet.replace(sheet.find(c.from), std::string(c.from).size(), c.to);
        // The name returned already includes the SCH folder, so it is taken relative to the
        // project.
        test::writeFile(dir.file(sheetFileName("top", c.sheet)), sheet);
        Result<SchematicProject> project = readProject(dir.path(), "top");
        ASSERT_FALSE(project.ok()) << c.to;
        EXPECT_NE(project.error().find(c.message), std::string::npos)
            << "got: " << project.error() << "\nwanted: " << c.message;
    }
    // Pin swaps reorder the numbers: they are still the gate's pins.
    SetUp();
    std::string sheet = fx::kSheet2;
    // Both searches include the pin name, so the second cannot hit the line just changed to PIN 5
    // 2A. The 8 is the length of "PIN 4 2A". The set of numbers stays 4, 5, 6, and CONN $2I3 4
    // still finds its pin.
    sheet.replace(sheet.find("PIN 4 2A"), 8, "PIN 5 2A");
    sheet.replace(sheet.find("PIN 5 2B"), 8, "PIN 4 2B");
    test::writeFile(dir.file("SCH/top.2"), sheet);
    EXPECT_TRUE(readProject(dir.path(), "top").ok());
}

TEST(PartTypeDefinitionsFile, ReadingRefusesFaults) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"*QVSCH-PARTTYPES* V1", "*QVSCH-PARTTYPES*", "parttypes.def:1: the first line is not"},
        {"PARTTYPE RES0805", "PARTTYPE 7400", "parttypes.def:18: part type 7400 is defined twice"},
        {"  DECALS R0805\n", "", "parttypes.def:24: PARTTYPE RES0805 has no DECALS line"},
        {"  DECALS R0805", "  DECALS",
         "parttypes.def:19: expected \"DECALS <decal>... (1 to 16 decals)\""},
        {"  DECALS R0805", "  DECALS R0805 A:B",
         "parttypes.def:18: PARTTYPE RES0805: decal \"A:B\" is empty or holds \":\""},
        {"  UNITS M", "  UNITS X", "parttypes.def:20: expected \"UNITS I|M\""},
        {"  FAMILY UND", "  FAMILY UND\n  FAMILY TTL",
         "parttypes.def:22: FAMILY is given twice in PARTTYPE RES0805"},
        {"  GATE 0", "  GATE 256",
         "parttypes.def:22: the swap type \"256\" is not a number from 0 to 255"},
        {"    PIN 1 0 U 1", "    PIN 1 -1 U 1",
         "parttypes.def:23: the pin swap \"-1\" is not a number"},
        {"    PIN 1 0 U 1", "    PIN 1 0 X 1",
         "parttypes.def:23: the pin type \"X\" is not one of SBCOTLZPGU"},
        {"    PIN 2 0 U 2", "    PIN 1 0 U 2",
         "parttypes.def:24: PARTTYPE RES0805: pin 1 is given twice"},
        {"  SIGNAL 7 12.5 GND", "  SIGNAL 6 12.5 GND",
         "parttypes.def:16: PARTTYPE 7400: pin 6 is given twice"},
        {"  SIGNAL 7 12.5 GND", "  SIGNAL 7 -1 GND", "the dimension \"-1\" is not a number from 0"},
        {"    PIN 6 0 S 2Y\n", "",
         "parttypes.def:11: PARTTYPE 7400: gate B has 2 pins, an earlier gate of swap type 1 3"},
        {"  SIGNAL 14 12.5 VCC\n", "  SIGNAL 14 12.5 VCC\n  GATE 2\n", "GATE after a SIGNAL line"},
        {"  FAMILY UND\n", "  FAMILY UND\n    PIN 9 0 U 9\n",
         "parttypes.def:22: PIN outside a gate"},
        {"  UNITS M\n", "  UNITS M\n  DRAWING x\n", "unknown line \"DRAWING\" in PARTTYPE RES0805"},
        {"    PIN 2 0 U 2\nEND\n", "    PIN 2 0 U 2\n", "PARTTYPE RES0805 is not closed by END"},
        {"    PIN 2 0 U 2", "    PIN 2.5 0 U 2", "pin number \"2.5\" is empty or holds \".\""},
    };
    for (const Case& c : cases) {
        std::string text = fx::kPartTypes;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        // Parses from memory; the file name passed in serves here as the start of the expected
        // messages.
        Result<PartTypeDefinitions> defs = parsePartTypeDefinitions(text, "parttypes.def");
        ASSERT_FALSE(defs.ok()) << c.to;
        // Looks for a part of the message, so wording after the quoted piece can change without
        // breaking the case.
        EXPECT_NE(defs.error().find(c.message), std::string::npos)
            << "got: " << defs.error() << "\nwanted: " << c.message;
    }
}

}  // namespace
}  // namespace qv::designdata
