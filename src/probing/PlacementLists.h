#pragma once
// The lists of the Component Placement page: the layout application's placed or unplaced
// components, and the schematic instances of each as the cross reference names them.

#include <optional>
#include <string>
#include <vector>

namespace qv::crossprobe {
class CrossTable;
}
namespace qv::layout_client {
class BWRTClient;
}

namespace qv::probing {

struct PlacementLists {
    std::vector<std::string> layoutComponents;    // "Boardwright Components"
    std::vector<std::string> schematicInstances;  // "ViewDraw Components"
};

// Reads the placed (or unplaced) components of the active layout document. nullopt, after a
// precondition report, when the layout client is not connected or the application gives no
// document or no collection. Components the cross reference does not know have no instances.
std::optional<PlacementLists> ReadPlacementLists(layout_client::BWRTClient& layout,
                                                 const crossprobe::CrossTable& table, bool placed);

}  // namespace qv::probing
