#pragma once
// Both simulated tools side by side: the schematic world of SchematicWorld and a layout
// installation with the board of the same design, so that cross-probing can run end to end.
//
// The board "boards/top.pcb": U1 (7400, placed), R1 (RES0805, unplaced); nets CLK (U1.1 R1.1
// U1.4), N3 (U1.3 R1.2) and DATA (no pins): the design of SchematicWorld as the cross
// reference names it. C9 (unplaced, on no net) was added on the board alone: the cross
// reference does not know it.

#include <filesystem>
#include <string>

#include "boardwright/BoardwrightHost.h"
#include "support/SchematicWorld.h"

namespace qv::test {

inline constexpr const char* kTopBoard = R"(*QVBOARD* V1
*UNITS* MILS
*RULES*
{
CLEARANCE 8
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
PARTTYPE RES0805 R0805
GATE 0
PIN 1 0 1
PIN 2 0 2
*PARTS*
U1 7400 DIP14
R1 RES0805 R0805
C9 RES0805 R0805
*PLACEMENT*
U1 1200 800 TOP 90
R1 UNPLACED
C9 UNPLACED
*NETS*
NET CLK
U1.1 R1.1 U1.4
NET N3
U1.3 R1.2
NET DATA
*ATTRIBUTES*
*END*
)";

class ProbeWorld : public SchematicWorld {
  public:
    ProbeWorld()
        : layoutProgram(dir.path() + "/bw/boardwright"),
          systemDir(dir.path() + "/bw/system"),
          boards(dir.path() + "/boards"),
          boardPath(boards + "/top.pcb") {
        std::filesystem::create_directories(systemDir);
        std::filesystem::create_directories(boards);
        std::filesystem::copy_file(QV_BOARDWRIGHT_MDB, systemDir + "/boardwright.mdb");
        writeFile(dir.path() + "/bw/boardwright.ini",
                  "[directories]\nSystemDir=" + systemDir + "/\nFileDir=" + boards + "/\n");
        writeFile(boardPath, kTopBoard);
        layout.install(layoutProgram);
    }

    ~ProbeWorld() { layout.stop(); }

    // The layout application running, with the board open when `openBoard`.
    boardwright::Application& startLayout(bool openBoard = true) {
        boardwright::Application& application = layout.start();
        if (openBoard) {
            application.openBoard(boardPath);
        }
        return application;
    }

    std::string layoutProgram;
    std::string systemDir;
    std::string boards;
    std::string boardPath;
    boardwright::BoardwrightHost layout;
};

}  // namespace qv::test
