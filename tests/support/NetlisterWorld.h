#pragma once
// A workspace whose schematic project the netlisters run in, as the program runs them: the
// registry of the workspace names the layout installation, whose catalogue gives the ASCII
// design file's first line.
//
// The design "top" (the project's part types are 7400, two swappable gates and two signal
// pins, and RES0805):
//   sheet 1: U1 gate A ($1I1, attribute Value), R1 ($1I2); net CLK in two segments (one
//            labelled), net "N 3" (a name with a blank), net DATA on U1.2
//   sheet 2: U1 gate B ($2I1); net CLK again by its label; net DATA known only by its label;
//            net SPARE known only by its label, with no pin anywhere

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "workspace/Workspace.h"

namespace qv::test {

inline constexpr const char* kNetlisterPartTypes = R"(*QVSCH-PARTTYPES* V1
PARTTYPE 7400
  DECALS DIP14 SO14
  UNITS I
  FAMILY TTL
  ATTR Description "Quad 2-input NAND gate"
  GATE 1
    PIN 1 1 L 1A
    PIN 2 1 L 1B
    PIN 3 0 S 1Y
  GATE 1
    PIN 4 1 L 2A
    PIN 5 1 L 2B
    PIN 6 0 S 2Y
  SIGNAL 14 12.5 VCC
  SIGNAL 7 12.5 GND
END
PARTTYPE RES0805
  DECALS R0805
  UNITS M
  FAMILY UND
  GATE 0
    PIN 1 0 U 1
    PIN 2 0 U 2
END
)";

inline constexpr const char* kNetlisterSheet1 = R"(*QVSCH-SHEET* V1
DESIGN top
SHEET 1
INSTANCE $1I1 U1 7400 A
  ATTR Value 74HC00
  PIN 1 1A
  PIN 2 1B
  PIN 3 1Y
END
INSTANCE $1I2 R1 RES0805 -
  PIN 1 1
  PIN 2 2
END
NET CLK
  SEGMENT CLK
    CONN $1I1 1
  SEGMENT ""
    CONN $1I2 1
END
NET "N 3"
  SEGMENT ""
    CONN $1I1 3
    CONN $1I2 2
END
NET DATA
  SEGMENT ""
    CONN $1I1 2
END
)";

inline constexpr const char* kNetlisterSheet2 = R"(*QVSCH-SHEET* V1
DESIGN top
SHEET 2
INSTANCE $2I1 U1 7400 B
  PIN 4 2A
  PIN 5 2B
  PIN 6 2Y
END
NET CLK
  SEGMENT CLK
    CONN $2I1 4
END
NET DATA
  SEGMENT DATA
END
NET SPARE
  SEGMENT SPARE
END
)";

inline constexpr const char* kNetlisterConfiguration =
    "[Netlist]\nUnits=MILS\n[Rules]\n1=CLEARANCE 8\n2=TRACK_WIDTH 10\n";

// Writes the schematic project of design "top" into `folder`: its two sheets, its part types
// and the netlisters' configuration file "forward.cfg".
inline void WriteNetlisterProject(const std::string& folder) {
    std::filesystem::create_directories(folder + "/SCH");
    writeFile(folder + "/SCH/top.1", kNetlisterSheet1);
    writeFile(folder + "/SCH/top.2", kNetlisterSheet2);
    writeFile(folder + "/parttypes.def", kNetlisterPartTypes);
    writeFile(folder + "/forward.cfg", kNetlisterConfiguration);
}

class NetlisterWorld {
  public:
    NetlisterWorld() {
        const std::string source = dir.file("source");
        WriteNetlisterProject(source);
        std::string error;
        const std::string folder = dir.file("world");
        // No design open at start: the netlisters work on the files alone.
        if (!workspace::createWorkspace(folder, {source, "", QV_BOARDWRIGHT_MDB}, &error) ||
            !workspace.open(folder, &error)) {
            ADD_FAILURE() << error;
            return;
        }
        project = workspace.paths().project;
    }

    // Runs ZODEZU or DEVEZU on design "top" in the project folder.
    ToolRun run(const std::string& program, const std::string& configuration = "forward.cfg") {
        return runTool(builtProgram(program), {"top", "STD", "-config", configuration}, {},
                       project);
    }

    std::string file(const std::string& name) const { return project + "/" + name; }
    std::string read(const std::string& name) const { return readFile(file(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

    TempDir dir;
    workspace::Workspace workspace;
    std::string project;
};

}  // namespace qv::test
