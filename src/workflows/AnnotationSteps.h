#pragma once
// What the annotation workflows share: marking the rows of the progress window, and the
// layout application's active document with the two imports made into it.

#include <string>

#include "automation/Ptr.h"
#include "automation/Dispatch.h"

namespace qv::shell {
class ProgressIndicator;
}
namespace qv::layout_client {
class BWRTClient;
}
namespace qv::schematic_client {
class VDClient;
}

namespace qv::workflows {

// The clock on the running step's row, the check on a finished one.
class ProgressSteps {
  public:
    explicit ProgressSteps(shell::ProgressIndicator& indicator) : indicator_(indicator) {}
    void running(int row);
    void done(int row);

  private:
    shell::ProgressIndicator& indicator_;
};

// What the user is told when a workflow finds no layout design to work on.
inline constexpr const char* kLayoutNotConnected = "Boardwright is not connected.";
inline constexpr const char* kNoLayoutDesign = "Boardwright has no design open.";

// A warning box: `text`, and the reason on a line of its own when there is one.
void ShowWarning(const std::string& text, const std::string& reason = {});

// Saves the schematic before its netlist is made; on failure tells the user (message 117 with
// the design's path, and the editor's reason when it refused the save) and returns false.
bool SaveSchematic(schematic_client::VDClient& schematic);

// The layout application's active document; null, after telling the user, when the client is
// not connected or the application has no document open.
automation::Ptr<automation::Dispatch> ActiveLayoutDocument(layout_client::BWRTClient& layout);

// Imports a whole ASCII design (or what is left of it) into `document`. False when the
// application reports failure or the call itself fails; the caller tells the user.
bool ImportAsciiInto(layout_client::BWRTClient& layout,
                     const automation::Ptr<automation::Dispatch>& document,
                     const std::string& path);
// Applies an ECO file to `document`; false as above.
bool ImportEcoInto(layout_client::BWRTClient& layout,
                   const automation::Ptr<automation::Dispatch>& document, const std::string& path);

}  // namespace qv::workflows
