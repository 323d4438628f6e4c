// DEVEZU as the program runs it after a backward annotation: the board's ECO (a reference
// designator renamed, a decal changed, two gates swapped) made on every instance of the
// sheets, the board's design rules kept for the next forward run, and an ECO that does not fit
// refused with the sheets left as they were.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "crossprobe/CrossTable.h"
#include "support/NetlisterWorld.h"

namespace qv::devezu {
namespace {

using test::NetlisterWorld;
using test::ToolRun;

std::string eco(const std::string& changes) {
    return "*QVECO* V1\n*FROM* Boardwright\n*TO* ViewDraw\n" + changes + "*END*\n";
}

// The layout export of the board after its edits (parts, nets and the design rules).
constexpr const char* kBoardExport = R"(!QVDES-ASCII-DESIGN V1
*UNITS* MILS
*RULES*
{
CLEARANCE 12
}
*PARTS*
U5 7400 SO14
R1 RES0805 R0805
*NETS*
NET CLK
U5.1 R1.1 U5.4
*END*
)";

constexpr const char* kSheet1After = R"(*QVSCH-SHEET* V1
DESIGN top
SHEET 1
INSTANCE $1I1 U5 7400 B
  ATTR Value 74HC00
  ATTR DECAL SO14
  PIN 4 1A
  PIN 5 1B
  PIN 6 1Y
END
INSTANCE $1I2 R1 RES0805 -
  PIN 1 1
  PIN 2 2
END
NET CLK
  SEGMENT CLK
    CONN $1I1 4
  SEGMENT
    CONN $1I2 1
END
NET "N 3"
  SEGMENT
    CONN $1I1 6
    CONN $1I2 2
END
NET DATA
  SEGMENT
    CONN $1I1 5
END
)";

constexpr const char* kSheet2After = R"(*QVSCH-SHEET* V1
DESIGN top
SHEET 2
INSTANCE $2I1 U5 7400 A
  ATTR DECAL SO14
  PIN 1 2A
  PIN 2 2B
  PIN 3 2Y
END
NET CLK
  SEGMENT CLK
    CONN $2I1 1
END
NET DATA
  SEGMENT DATA
END
NET SPARE
  SEGMENT SPARE
END
)";

TEST(Devezu, RenameDecalAndGateSwapReachEveryInstance) {
    NetlisterWorld world;
    test::writeFile(world.file("top.eco"), eco("RENPART U1 U5\nCHGDECAL U5 SO14\n"
                                               "SWAPGATE U5 A B\nPLACE U5 100 200 TOP 0\n"));
    test::writeFile(world.file("top.asc"), kBoardExport);
    ToolRun r = world.run("DEVEZU");
    // The board agrees with the sheets; only the pinless net SPARE is told.
    EXPECT_EQ(r.exitCode, 1) << world.read("PCB.ERR");
    EXPECT_EQ(world.read("PCB.ERR"),
              "WARNING: net SPARE has no pins\nDEVEZU: 0 error(s), 1 warning(s)\n");
    EXPECT_EQ(world.read("SCH/top.1"), kSheet1After);
    EXPECT_EQ(world.read("SCH/top.2"), kSheet2After);

    crossprobe::CrossTable table;
    ASSERT_TRUE(table.load(world.file("top.PXR")));
    EXPECT_EQ(table.reverseLookup("$2I1"), "U5");
    EXPECT_EQ(table.reverseLookup("$1I1.4"), "U5.4");
    EXPECT_EQ(table.lookup("U1", 7), nullptr);

    // The board's rules are kept, and the next forward run passes them and the changes on.
    EXPECT_EQ(world.read("top.rul"),
              "!QVDES-ASCII-DESIGN V1\n*UNITS* MILS\n*RULES*\n{\nCLEARANCE 12\n}\n*END*\n");
    ToolRun forward = world.run("ZODEZU");
    EXPECT_EQ(forward.exitCode, 1) << world.read("PCB.ERR");  // the pinless net SPARE
    const std::string ascii = world.read("top.asc");
    for (const char* line : {"\n{\nCLEARANCE 12\n}\n", "\nU5 7400 SO14\n", "\nU5.4 R1.1 U5.1\n"}) {
        EXPECT_NE(ascii.find(line), std::string::npos) << line << "\n" << ascii;
    }
}

TEST(Devezu, WhatTheSchematicCannotTakeIsToldOrRefused) {
    struct Case {
        const char* name;
        std::string ecoText;
        int exitCode;
        const char* expected;  // in PCB.ERR
    };
    const Case cases[] = {
        {"added component", eco("ADDPART R9 RES0805 R0805\n"), 1,
         "WARNING: top.eco:4: ADDPART R9 RES0805 R0805: not made in the schematic"},
        {"unknown component", eco("RENPART U9 U10\n"), 2, "the schematic has no component U9"},
        {"name taken", eco("RENPART U1 R1\n"), 2, "has a component R1 already"},
        {"gates that do not swap", eco("SWAPGATE R1 A B\n"), 2, "not two gates of R1"},
        {"pins that do not swap", eco("SWAPPIN U1.1 U1.3\n"), 2, "cannot be swapped"},
        {"later change fails", eco("RENPART U1 U5\nCHGDECAL U1 SO14\n"), 2,
         "top.eco:5: CHGDECAL U1 SO14"},
        {"cut-off ECO", "*QVECO* V1\nRENPART U1 U5\n", 2, "top.eco"},
        {"not an ECO", "hello\n", 2, "top.eco:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetlisterWorld world;
        const std::string sheet1 = world.read("SCH/top.1");
        const std::string sheet2 = world.read("SCH/top.2");
        test::writeFile(world.file("top.eco"), c.ecoText);
        ToolRun r = world.run("DEVEZU");
        EXPECT_EQ(r.exitCode, c.exitCode);
        const std::string report = world.read("PCB.ERR");
        EXPECT_NE(report.find(c.expected), std::string::npos) << report;
        EXPECT_EQ(world.read("SCH/top.1"), sheet1);
        EXPECT_EQ(world.read("SCH/top.2"), sheet2);
        EXPECT_EQ(world.exists("top.PXR"), c.exitCode < 2);
    }
}

}  // namespace
}  // namespace qv::devezu
