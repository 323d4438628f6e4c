#pragma once
// A small simulated world for the schematic side: a project folder with a two-sheet design
// and its cross reference file, a registry file of its own naming the project, and the
// simulated editor installed (not yet running). Tests start the editor, open designs and
// select as a user would.
//
// The design "top":
//   sheet 1: U1 gate A ($1I1), R1 ($1I2); net CLK in two segments (one labelled), net N$3
//   sheet 2: U1 gate B ($2I1); net CLK again (labelled), net DATA known only by its label
// The cross reference: layout U1 = $1I1 and $2I1, R1 = $1I2, CLK on sheets 1 and 2.

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "viewdraw/ViewDrawHost.h"

namespace qv::test {

inline constexpr const char* kTopSheet1 = R"(*QVSCH-SHEET* V1
DESIGN top
SHEET 1
INSTANCE $1I1 U1 7400 A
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
  SEGMENT
    CONN $1I2 1
END
NET N$3
  SEGMENT
    CONN $1I1 3
    CONN $1I2 2
END
)";

inline constexpr const char* kTopSheet2 = R"(*QVSCH-SHEET* V1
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
)";

inline constexpr const char* kTopCrossReference = R"(Net_Cross_Reference
CLK CLK
N3 "N$3"
DATA DATA
End_Net_Cross_Reference
Pin_Cross_Reference
( U1
 ( I "$1I1"
  ( 1 CLK )
  ( 2 )
  ( 3 N3 )
 )
 ( I "$2I1"
  ( 4 CLK )
  ( 5 )
  ( 6 )
 )
)
( R1
 ( I "$1I2"
  ( 1 CLK )
  ( 2 N3 )
 )
)
End_Pin_Cross_Reference
)";

class SchematicWorld {
  public:
    SchematicWorld()
        : project(dir.path() + "/proj"),
          registryEnv("QUORVANE_REGISTRY", dir.path() + "/registry.ini"),
          wdirEnv("WDIR", dir.path() + "/wdir") {
        std::filesystem::create_directories(project + "/SCH");
        writeFile(project + "/SCH/top.1", kTopSheet1);
        writeFile(project + "/SCH/top.2", kTopSheet2);
        writeFile(project + "/top.PXR", kTopCrossReference);
        setProjectDir(project);
        host.install(dir.path() + "/viewdraw/viewdraw");
    }

    ~SchematicWorld() {
        host.stop();
        // The client's name builders make the project folder current; leave it before it goes.
        platform::setCurrentDirectory(dir.path() + "/..");
    }

    void setProjectDir(const std::string& folder) {
        platform::Registry().write(viewdraw::kProjectKey, viewdraw::kProjectValue, folder);
    }

    // The editor running, with design "top" open when `openTop`.
    viewdraw::Editor& startEditor(bool openTop = true) {
        viewdraw::Editor& editor = host.start();
        if (openTop) {
            editor.openDesign(project, "top");
        }
        return editor;
    }

    std::string topPath() const { return project + "/SCH/top.1"; }

    TempDir dir;
    std::string project;
    ScopedEnv registryEnv;
    ScopedEnv wdirEnv;
    viewdraw::ViewDrawHost host;
};

}  // namespace qv::test
