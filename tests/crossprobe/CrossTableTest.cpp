#include "crossprobe/CrossTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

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

// A pin met again in a later block of its component, or made again from names that hold a
// ".", is still the pin the first block listed; a net keeps its sheets in the order its pins
// met them, also past a handful of sheets and beyond sheet 31.
TEST_F(CrossTableTest, PinsAndSheetsMetAgainLaterInTheFile) {
    ASSERT_TRUE(
        load("Net_Cross_Reference\nN1 N1\nEnd_Net_Cross_Reference\n"
             "Pin_Cross_Reference\n"
             "( U1\n ( x \"$3I1\"\n  ( 1 N1 )\n  ( 2 N1 )\n )\n)\n"
             "( \"A.B\"\n ( x \"$1I2\"\n  ( C N1 )\n )\n)\n"
             "( A\n ( x \"$2I3\"\n  ( \"B.C\" N1 )\n  ( D N1 )\n )\n)\n"
             "( U1\n ( x \"$40I4\"\n  ( 1 N1 )\n  ( 3 N1 )\n )\n)\n"
             "( R1\n ( x \"$5I5\"\n  ( 1 N1 )\n )\n ( x \"$6I6\"\n  ( 2 N1 )\n )\n"
             " ( x \"$7I7\"\n  ( 3 N1 )\n )\n ( x \"$8I8\"\n  ( 4 N1 )\n )\n"
             " ( x \"$1I9\"\n  ( 5 N1 )\n )\n)\n"
             "End_Pin_Cross_Reference\n"));
    EXPECT_EQ(items("U1.1", kSchematicPin), "$3I1.1@3");
    EXPECT_EQ(reverse("$40I4.1"), "none");
    EXPECT_EQ(items("U1.3", kSchematicPin), "$40I4.3@40");
    EXPECT_EQ(items("U1", kSchematicComponent), "$40I4@40");  // the later block's instances
    EXPECT_EQ(items("A.B.C", kSchematicPin), "$1I2.C@1");
    EXPECT_EQ(reverse("$2I3.B.C"), "none");
    EXPECT_EQ(items("A.D", kSchematicPin), "$2I3.D@2");
    EXPECT_EQ(table.netSheets("N1"), (std::vector<int32_t>{3, 1, 2, 40, 5, 6, 7, 8}));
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

// Long lists (a component of many instances, a net on many sheets) are checked against the
// reading rules walked the plain way: an instance is added unless its component's list has it;
// a pin's sheet goes to the first item of that sheet or of unknown sheet, else a new item.
// Instances repeat, sheets repeat and come back, one identifier reads as sheet -1, a component
// is listed again (its list starts afresh), and a second Net section gives one net a new list.
TEST_F(CrossTableTest, LongListsFollowTheSameRulesAsShortOnes) {
    struct Expected {
        std::map<std::string, std::vector<std::string>> instances;  // component: "id@sheet"
        std::map<std::string, std::vector<int32_t>> sheets;         // net: sheets in order

        void component(const std::string& name) { instances[name].clear(); }
        void instance(const std::string& component, const std::string& id) {
            std::string item = id + "@" + std::to_string(sheetOf(id));
            auto& list = instances[component];
            for (const std::string& known : list) {
                if (known.substr(0, known.rfind('@')) == id) {
                    return;
                }
            }
            list.push_back(item);
        }
        void pin(const std::string& net, int32_t sheet) {
            auto& list = sheets[net];
            for (int32_t& known : list) {
                if (known == sheet || known == kNoSheet) {
                    known = sheet;
                    return;
                }
            }
            list.push_back(sheet);
        }
        std::string netItems(const std::string& net) const {
            std::string s;
            for (int32_t sheet : sheets.at(net)) {
                s += (s.empty() ? "" : " ") + net + "@" + std::to_string(sheet);
            }
            return s;
        }
        std::string componentItems(const std::string& component) const {
            std::string s;
            for (const std::string& item : instances.at(component)) {
                s += (s.empty() ? "" : " ") + item;
            }
            return s;
        }
    } expected;

    std::mt19937 rng(2024);
    std::string text = "Net_Cross_Reference\nN1 N1\nN2 N2\nEnd_Net_Cross_Reference\n";
    expected.sheets["N1"] = {kNoSheet};
    expected.sheets["N2"] = {kNoSheet};
    // Each block: a component and `count` instance lines drawn from `pool` identifiers.
    auto block = [&](const std::string& component, int count, int pool, int sheets) {
        text += "Pin_Cross_Reference\n( " + component + "\n";
        expected.component(component);
        for (int i = 0; i < count; ++i) {
            int k = static_cast<int>(rng() % pool);
            // Identifier k always has the same sheet; one of them reads as sheet -1.
            std::string sheet = k == 7 ? "-1" : std::to_string(1 + (k * 7919) % sheets);
            std::string id = "$" + sheet + "I" + std::to_string(k);
            std::string net = rng() % 3 == 0 ? "N2" : "N1";
            text += " ( x \"" + id + "\"\n  ( " + std::to_string(i) + " " + net + " )\n )\n";
            expected.instance(component, id);
            expected.pin(net, sheetOf(id));
        }
        text += ")\nEnd_Pin_Cross_Reference\n";
    };
    block("U1", 400, 120, 60);
    block("U2", 300, 90, 45);
    block("U1", 100, 40, 60);  // listed again: U1 starts afresh
    text += "Net_Cross_Reference\nN1 N1\nEnd_Net_Cross_Reference\n";
    expected.sheets["N1"] = {kNoSheet};  // N2 keeps what it has
    block("C3", 300, 100, 80);

    ASSERT_TRUE(load(text));
    for (const char* component : {"U1", "U2", "C3"}) {
        EXPECT_GE(expected.instances.at(component).size(), 16u) << component;  // long lists
        EXPECT_EQ(items(component, kSchematicComponent), expected.componentItems(component))
            << component;
    }
    for (const char* net : {"N1", "N2"}) {
        EXPECT_GE(expected.sheets.at(net).size(), 16u) << net;
        EXPECT_EQ(items(net, kSchematicNet), expected.netItems(net)) << net;
    }
}

}  // namespace
}  // namespace qv::crossprobe
