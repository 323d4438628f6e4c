#pragma once
// What the annotation workflows need of the application: the two clients and the settings that
// shape the outside programs' arguments. The application object implements it.

#include <string>

namespace qv::schematic_client {
class VDClient;
}
namespace qv::layout_client {
class BWRTClient;
}

namespace qv::workflows {

// The settings the outside tools read, taken at the moment of the call.
struct OutsideToolSettings {
    std::string unusedPinsNetName;    // empty: no "-u" argument
    int ecoRegisteredParts = 0;       // 1: the ECO records part changes ("-rp")
    int ecoRegisteredAttributes = 0;  // 1: the ECO records attribute changes ("-ra")
    int exportVersion = 0;            // format version of the layout ASCII export
};

class WorkflowHost {
  public:
    virtual ~WorkflowHost() = default;
    virtual schematic_client::VDClient& schematic() = 0;
    virtual layout_client::BWRTClient& layout() = 0;
    virtual OutsideToolSettings outsideToolSettings() const = 0;
};

}  // namespace qv::workflows
