#include "crossprobe/CrossTable.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace qv::crossprobe {
namespace {

// Loads `text` as a cross reference file of its own.
class CrossTableTest : public ::testing::Test {
  protected:
    bool load(const std::string& text) {
        test::writeFile(dir.file("top.PXR"), text);
        return table.load(dir.file("top.PXR"));
    }

    // "name@sheet" of each item of a list, "none" when the key is unknown.
    std::string items(std::string_view layoutName, int32_t type) const {
        const SelectionList* list = table.lookup(layoutName, type);
        if (!list) {
            return "none";
        }
        std::string s;
        for (const SelectionItem& i : *list) {
            s += (s.empty() ? "" : " ") + i.name + "@" + std::to_string(i.sheet);
        }
        return s;
    }

    std::string reverse(std::string_view schematicName) const {
        return table.reverseLookup(schematicName).value_or("none");
    }

    test::TempDir dir;
    CrossTable table;
};

// A board of two components: U1 with two instances (sheets 1 and 3), R1 with one (sheet 1).
// GND has pins on sheets 1 and 3, VCC on sheet 1, NC on none.
const char* const kDesign =
    "header line the reader ignores\n"
    "Net_Cross_Reference\n"
    "GND GND\n"
    "\n"
    "VCC \"+5V\"\n"
    "NC SPARE\n"
    "End_Net_Cross_Reference\n"
    "Pin_Cross_Reference\n"
    "( U1\n"
    "  ( x \"$1I12\"\n"
    "    ( 1 GND )\n"
    "    ( 2 VCC )\n"
    "  )\n"
    "  ( x \"$3I40\"\n"
    "    ( 3 GND )\n"
    "  )\n"
    ")\n"
    "( R1\n"
    "  ( x \"$1I7\"\n"
    "    ( 1 VCC )\n"
    "    ( 2 GND )\n"
    "  )\n"
    ")\n"
    "End_Pin_Cross_Reference\n";

TEST_F(CrossTableTest, LoadsBothTables) {
    ASSERT_TRUE(load(kDesign));
    // Components, nets and pins: 2 + 3 + 5.
    EXPECT_EQ(table.isLoaded(), 10u);
    EXPECT_EQ(table.layoutBucketCount(), 20483u);

    EXPECT_EQ(items("U1", kSchematicComponent), "$1I12@1 $3I40@3");
    EXPECT_EQ(items("R1", kSchematicComponent), "$1I7@1");
    EXPECT_EQ(items("U1.3", kSchematicPin), "$3I40.3@3");
    EXPECT_EQ(items("R1.2", kSchematicPin), "$1I7.2@1");
    EXPECT_EQ(items("U1", kSchematicNet), "none");  // the type is part of the key
    EXPECT_EQ(items("u1", kSchematicComponent), "none");

    // Nets get one item per sheet with pins; a net without pins keeps sheet -1.
    EXPECT_EQ(items("GND", kSchematicNet), "GND@1 GND@3");
    EXPECT_EQ(items("VCC", kSchematicNet), "+5V@1");
    EXPECT_EQ(items("NC", kSchematicNet), "SPARE@-1");
    EXPECT_EQ(table.netSheets("GND"), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(table.netSheets("+5V"), (std::vector<int32_t>{1}));
    EXPECT_EQ(table.netSheets("SPARE"), (std::vector<int32_t>{-1}));
    EXPECT_TRUE(table.netSheets("nothing").empty());

    // The items carry the kinds of both tools.
    const SelectionItem& pin = (*table.lookup("U1.1", kSchematicPin))[0];
    EXPECT_EQ(pin.layoutKind, kLayoutPin);
    EXPECT_EQ(pin.schematicType, kSchematicPin);
    EXPECT_TRUE(pin.label.empty());
    EXPECT_EQ((*table.lookup("GND", kSchematicNet))[1].layoutKind, kLayoutNet);
    EXPECT_EQ((*table.lookup("R1", kSchematicComponent))[0].layoutKind, kLayoutComponent);

    EXPECT_EQ(reverse("$3I40"), "U1");
    EXPECT_EQ(reverse("$1I12.2"), "U1.2");
    EXPECT_EQ(reverse("+5V"), "VCC");
    EXPECT_EQ(reverse("$1i12"), "none");  // case counts
    EXPECT_EQ(reverse("U1"), "none");     // layout names are not schematic names
}

TEST_F(CrossTableTest, EmptyAndUnreadableFiles) {
    EXPECT_TRUE(load(""));
    EXPECT_EQ(table.isLoaded(), 0u);

    ASSERT_TRUE(load(kDesign));
    EXPECT_FALSE(table.load(dir.file("missing.PXR")));
    EXPECT_EQ(table.isLoaded(), 0u);  // a failed load leaves nothing of the last one
    EXPECT_EQ(reverse("GND"), "none");
    EXPECT_FALSE(table.load(dir.path()));  // a folder is not a file
}

TEST_F(CrossTableTest, ClearEmptiesBothTables) {
    ASSERT_TRUE(load(kDesign));
    table.clear();
    EXPECT_EQ(table.isLoaded(), 0u);
    EXPECT_EQ(items("U1", kSchematicComponent), "none");
    EXPECT_EQ(reverse("$1I12"), "none");
    EXPECT_EQ(reverse("GND"), "none");
}

TEST_F(CrossTableTest, ALoadReplacesTheLastOne) {
    ASSERT_TRUE(load(kDesign));
    ASSERT_TRUE(
        load("Pin_Cross_Reference\n( C9\n ( x \"$2I1\"\n  ( 1 GND )\n )\n)\n"
             "End_Pin_Cross_Reference\n"));
    EXPECT_EQ(table.isLoaded(), 2u);
    EXPECT_EQ(reverse("GND"), "none");  // the earlier file's nets are gone
    EXPECT_EQ(reverse("$1I12"), "none");
    EXPECT_EQ(reverse("$2I1"), "C9");
}

// Written before the nets are known, the pins cannot tell a net its sheet; the names of both
// sides are still all there.
TEST_F(CrossTableTest, PinSectionBeforeAnyNetSection) {
    ASSERT_TRUE(
        load("Pin_Cross_Reference\n"
             "( U1\n ( x \"$2I5\"\n  ( 1 GND )\n )\n)\n"
             "End_Pin_Cross_Reference\n"
             "Net_Cross_Reference\nGND GND\nEnd_Net_Cross_Reference\n"));
    EXPECT_EQ(items("U1", kSchematicComponent), "$2I5@2");
    EXPECT_EQ(items("U1.1", kSchematicPin), "$2I5.1@2");
    EXPECT_EQ(items("GND", kSchematicNet), "GND@-1");
    EXPECT_EQ(reverse("$2I5"), "U1");
    EXPECT_EQ(reverse("$2I5.1"), "U1.1");
    EXPECT_EQ(reverse("GND"), "GND");
}

TEST_F(CrossTableTest, APinUnderTwoInstancesKeepsTheFirst) {
    ASSERT_TRUE(
        load("Net_Cross_Reference\nN1 N1\nEnd_Net_Cross_Reference\n"
             "Pin_Cross_Reference\n"
             "( U1\n ( x \"$1I1\"\n  ( 1 N1 )\n )\n ( x \"$4I2\"\n  ( 1 N1 )\n )\n)\n"
             "End_Pin_Cross_Reference\n"));
    EXPECT_EQ(items("U1.1", kSchematicPin), "$1I1.1@1");
    EXPECT_EQ(reverse("$1I1.1"), "U1.1");
    EXPECT_EQ(reverse("$4I2.1"), "none");
    // The second instance itself is recorded, and its pin still tells the net its sheet.
    EXPECT_EQ(items("U1", kSchematicComponent), "$1I1@1 $4I2@4");
    EXPECT_EQ(items("N1", kSchematicNet), "N1@1 N1@4");
}

TEST_F(CrossTableTest, AnUnquotedIdentifierLosesItsSign) {
    ASSERT_TRUE(
        load("Pin_Cross_Reference\n"
             "( U1\n ( x $1I12\n  ( 1 GND )\n )\n ( x \"$3I9\"\n )\n)\n"
             "End_Pin_Cross_Reference\n"));
    // "$1I12" unquoted reads as "1I12", whose second character starts "I12": sheet 0.
    EXPECT_EQ(items("U1", kSchematicComponent), "1I12@0 $3I9@3");
    EXPECT_EQ(reverse("1I12"), "U1");
    EXPECT_EQ(reverse("$1I12"), "none");
    EXPECT_EQ(items("U1.1", kSchematicPin), "1I12.1@0");
}

TEST_F(CrossTableTest, AnUnclosedLevelSwallowsTheRestOfTheFile) {
    ASSERT_TRUE(
        load("Pin_Cross_Reference\n"
             "( U1\n ( x \"$1I1\"\n  ( 1 N1 )\n"  // the instance is never closed
             ")\n"                                // closes the instance, not U1
             "( U2\n ( x \"$1I2\"\n )\n)\n"       // read inside U1: U2 an instance
             "End_Pin_Cross_Reference\n"
             "Net_Cross_Reference\nN1 N1\nEnd_Net_Cross_Reference\n"));
    EXPECT_EQ(items("U1", kSchematicComponent), "$1I1@1");
    EXPECT_EQ(items("U2", kSchematicComponent), "none");
    EXPECT_EQ(items("U1.1", kSchematicPin), "$1I1.1@1");
    // The Net section after it was swallowed too.
    EXPECT_EQ(reverse("N1"), "none");
    EXPECT_EQ(items("N1", kSchematicNet), "none");
}

TEST_F(CrossTableTest, SeveralSchematicNetsNamingOneLayoutNet) {
    ASSERT_TRUE(
        load("Net_Cross_Reference\n"
             "VCC VCCA\nVCC VCCB\nGND GND\nVCC VCCC\n"
             "End_Net_Cross_Reference\n"
             "Pin_Cross_Reference\n( U1\n ( x \"$2I1\"\n  ( 1 VCC )\n )\n)\n"
             "End_Pin_Cross_Reference\n"));
    // All reach the layout net; from the layout side the one on the last line does.
    EXPECT_EQ(reverse("VCCA"), "VCC");
    EXPECT_EQ(reverse("VCCB"), "VCC");
    EXPECT_EQ(reverse("VCCC"), "VCC");
    EXPECT_EQ(items("VCC", kSchematicNet), "VCCC@2");
    EXPECT_EQ(table.netSheets("VCCA"), (std::vector<int32_t>{2}));
}

TEST_F(CrossTableTest, NetSectionLines) {
    ASSERT_TRUE(
        load("Net_Cross_Reference\n"
             "L1 S1\n"
             "L2 S1\n"  // a later line for a schematic net replaces the earlier
             "LONE\n"   // a missing word stores an empty text
             "L3 S3 whatever follows\n"
             "End_Net_Cross_Reference\n"));
    EXPECT_EQ(reverse("S1"), "L2");
    EXPECT_EQ(items("L1", kSchematicNet), "none");
    EXPECT_EQ(items("L2", kSchematicNet), "S1@-1");
    EXPECT_EQ(reverse(""), "LONE");
    EXPECT_EQ(reverse("S3"), "L3");
    EXPECT_EQ(table.isLoaded(), 3u);
}

TEST_F(CrossTableTest, LevelsAndLinesOfThePinSection) {
    ASSERT_TRUE(
        load("Net_Cross_Reference\nN1 N1\nEnd_Net_Cross_Reference\n"
             "Pin_Cross_Reference\n"
             "a remark between components opens nothing\n"
             ")\n"
             "( U1\n"
             "  ( x \"$1I1\" )\n"  // an instance without children
             "  ( x \"$1I1\"\n"    // the same instance again: kept once
             "    text inside a level is skipped\n"
             "    ( 1 N1\n"               // a pin that opens a deeper level
             "      ( deep \"$9I9\" )\n"  // read and ignored
             "      ( deeper\n        ( still N1 )\n      )\n"
             "    )\n"
             "  )\n"
             "  ( x )\n"  // no instance name: nothing
             ")\n"
             "End_Pin_Cross_Reference\n"));
    EXPECT_EQ(items("U1", kSchematicComponent), "$1I1@1");
    EXPECT_EQ(items("U1.1", kSchematicPin), "$1I1.1@1");
    EXPECT_EQ(items("U1.deep", kSchematicPin), "none");
    EXPECT_EQ(reverse("$9I9"), "none");
    EXPECT_EQ(items("N1", kSchematicNet), "N1@1");
    EXPECT_EQ(table.isLoaded(), 3u);
}

TEST_F(CrossTableTest, LineEndingsOfEitherKindReadTheSame) {
    std::string crlf;
    for (const char* p = kDesign; *p; ++p) {
        if (*p == '\n') {
            crlf += '\r';
        }
        crlf += *p;
    }
    ASSERT_TRUE(load(crlf));
    EXPECT_EQ(table.isLoaded(), 10u);
    EXPECT_EQ(items("GND", kSchematicNet), "GND@1 GND@3");
    EXPECT_EQ(reverse("$1I12.2"), "U1.2");
}

TEST_F(CrossTableTest, DeepNestingDoesNotExhaustTheStack) {
    std::string text = "Pin_Cross_Reference\n( U1\n ( x \"$1I1\"\n  ( 1 N1 )\n )\n";
    for (int i = 0; i < 300000; ++i) {
        text += "(\n";
    }
    ASSERT_TRUE(load(text));
    EXPECT_EQ(items("U1.1", kSchematicPin), "$1I1.1@1");
}

}  // namespace
}  // namespace qv::crossprobe
