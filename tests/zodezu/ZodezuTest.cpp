// ZODEZU as the program runs it, in the project folder of a workspace: the three files of a
// two-sheet design with a multi-gate part and nets known only by their labels (the part types
// file imported by our import, the cross reference loaded into the cross reference table),
// and nothing but the report for inputs it cannot use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "crossprobe/CrossTable.h"
#include "support/NetlisterWorld.h"

namespace qv::zodezu {
namespace {

using test::NetlisterWorld;
using test::ToolRun;

constexpr const char* kAscii = R"(!QVDES-ASCII-DESIGN V1
*UNITS* MILS
*RULES*
{
CLEARANCE 8
TRACK_WIDTH 10
}
*PARTTYPES*
PARTTYPE 7400 DIP14:SO14
GATE 1
PIN 1 1 1A
PIN 2 1 1B
PIN 3 0 1Y
GATE 1
PIN 4 1 2A
PIN 5 1 2B
PIN 6 0 2Y
SIGNAL 14 VCC
SIGNAL 7 GND
PARTTYPE RES0805 R0805
GATE 0
PIN 1 0 1
PIN 2 0 2
*PARTS*
U1 7400 DIP14
R1 RES0805 R0805
*NETS*
NET CLK
U1.1 R1.1 U1.4
NET "N 3"
U1.3 R1.2
NET DATA
U1.2
NET SPARE
NET VCC
U1.14
NET GND
U1.7
*ATTRIBUTES*
U1 Value 74HC00
*END*
)";

constexpr const char* kCrossReference = R"(Net_Cross_Reference
CLK CLK
"N 3" "N 3"
DATA DATA
SPARE SPARE
End_Net_Cross_Reference
Pin_Cross_Reference
( U1
  ( A "$1I1"
    ( 1 CLK )
    ( 2 DATA )
    ( 3 "N 3" )
  )
  ( B "$2I1"
    ( 4 CLK )
    ( 5 "" )
    ( 6 "" )
  )
)
( R1
  ( "-" "$1I2"
    ( 1 CLK )
    ( 2 "N 3" )
  )
)
End_Pin_Cross_Reference
)";

TEST(Zodezu, WritesTheDesignItsPartTypesAndTheCrossReference) {
    NetlisterWorld world;
    ToolRun r = world.run("ZODEZU");
    // The net known only by a label on a segment without pins is a net, and told.
    EXPECT_EQ(r.exitCode, 1) << r.err << world.read("PCB.ERR");
    EXPECT_EQ(world.read("PCB.ERR"),
              "WARNING: net SPARE has no pins\nZODEZU: 0 error(s), 1 warning(s)\n");
    EXPECT_EQ(world.read("top.asc"), kAscii);
    EXPECT_EQ(world.read("top.PXR"), kCrossReference);

    crossprobe::CrossTable table;
    ASSERT_TRUE(table.load(world.file("top.PXR")));
    const crossprobe::SelectionList* u1 = table.lookup("U1", 7);
    ASSERT_NE(u1, nullptr);
    std::vector<std::string> instances;
    for (const auto& item : *u1) {
        instances.push_back(item.name);
    }
    EXPECT_EQ(instances, (std::vector<std::string>{"$1I1", "$2I1"}));
    EXPECT_EQ(table.reverseLookup("$1I2"), "R1");
    // Every pin of every instance, named as on the board.
    const std::vector<std::pair<std::string, std::string>> pins = {
        {"$1I1.1", "U1.1"}, {"$1I1.2", "U1.2"}, {"$1I1.3", "U1.3"}, {"$2I1.4", "U1.4"},
        {"$2I1.5", "U1.5"}, {"$2I1.6", "U1.6"}, {"$1I2.1", "R1.1"}, {"$1I2.2", "R1.2"}};
    for (const auto& [schematic, layout] : pins) {
        EXPECT_EQ(table.reverseLookup(schematic), layout) << schematic;
        const crossprobe::SelectionList* pin = table.lookup(layout, 12);
        ASSERT_NE(pin, nullptr) << layout;
        EXPECT_EQ(pin->begin()->name, schematic);
    }
    EXPECT_EQ(table.reverseLookup("N 3"), "N 3");
    EXPECT_EQ(table.netSheets("CLK"), (std::vector<int32_t>{1, 2}));

    // The part types file goes through our import into a new library without a problem.
    const std::string config = world.workspace.paths().layoutConfiguration;
    const std::string library = world.workspace.paths().libDir + "/design";
    auto qvlib = [&](const std::vector<std::string>& args) {
        return test::runTool(test::builtProgram("qvlib"), args, {}, world.project);
    };
    ToolRun made = qvlib({"new-library", "--config", config, library + ".pt3"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ToolRun imported = qvlib({"import", "--config", config, "--library", library, "top.p"});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "stored 2\n");
    EXPECT_EQ(imported.err, "");
    ToolRun shown = qvlib({"show", library + ".pt3", "7400"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("DIP14"), std::string::npos) << shown.out;
}

TEST(Zodezu, InputItCannotUseGivesErrorsAndNoOutputs) {
    struct Case {
        const char* name;
        const char* file;     // written into the project before the run
        const char* content;  // nullptr: the file is removed
        const char* configuration;
        const char* expected;  // in PCB.ERR
    };
    const Case cases[] = {
        {"malformed sheet", "SCH/top.2", "*QVSCH-SHEET* V1\nDESIGN top\nSHEET 2\nINSTANCE $2I1\n",
         "forward.cfg", "SCH/top.2:4:"},
        {"no part type definitions", "parttypes.def", nullptr, "forward.cfg", "parttypes.def"},
        {"undefined part type", "parttypes.def", "*QVSCH-PARTTYPES* V1\n", "forward.cfg", "7400"},
        {"bad units", "bad.cfg", "[Netlist]\nUnits=FEET\n", "bad.cfg", "MILS or MM"},
        {"no configuration", "forward.cfg", nullptr, "missing.cfg", "missing.cfg"},
        {"rules kept from the board are malformed", "top.rul", "!QVDES-ASCII-DESIGN V1\n*RULES*\n",
         "forward.cfg", "top.rul"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetlisterWorld world;
        if (c.content) {
            test::writeFile(world.file(c.file), c.content);
        } else {
            std::filesystem::remove(world.file(c.file));
        }
        ToolRun r = world.run("ZODEZU", c.configuration);
        EXPECT_EQ(r.exitCode, 2);
        const std::string report = world.read("PCB.ERR");
        EXPECT_NE(report.find("ERROR: "), std::string::npos) << report;
        EXPECT_NE(report.find(c.expected), std::string::npos) << report;
        EXPECT_NE(report.find("ZODEZU: "), std::string::npos) << report;
        for (const char* output : {"top.asc", "top.p", "top.PXR"}) {
            EXPECT_FALSE(world.exists(output)) << output;
        }
    }
}

TEST(Zodezu, AWrongCommandLineIsToldInTheReport) {
    NetlisterWorld world;
    ToolRun r = test::runTool(test::builtProgram("ZODEZU"), {"top", "EDIF", "-config", "x"}, {},
                              world.project);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("STD"), std::string::npos) << r.err;
    EXPECT_NE(world.read("PCB.ERR").find("ERROR: usage:"), std::string::npos);
}

}  // namespace
}  // namespace qv::zodezu
