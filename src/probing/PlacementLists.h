#pragma once
// The lists of the Component Placement page: the layout application's placed or unplaced
// components, and the schematic instances of each as the cross reference names them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::crossprobe {
class CrossTable;
}
namespace qv::layout_client {
class BWRTClient;
}

namespace qv::probing {

// One component of the board and its schematic instances (none when the cross reference does
// not know it; several for the gates of one package).
struct PlacementEntry {
    std::string component;
    std::vector<std::string> instances;
};

struct PlacementLists {
    // In natural order of the component names, the instances of each in natural order too.
    std::vector<PlacementEntry> entries;
};

// Reads the placed (or unplaced) components of the active layout document. nullopt, after a
// precondition report, when the layout client is not connected or the application gives no
// document or no collection.
std::optional<PlacementLists> ReadPlacementLists(layout_client::BWRTClient& layout,
                                                 const crossprobe::CrossTable& table, bool placed);

// Natural order, as people sort names: runs of digits compare by their value ("R2" before
// "R10", "$1I2" before "$1I10"), the rest ignoring case; names equal so far are ordered by
// their text, so that the order is total.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace qv::probing
