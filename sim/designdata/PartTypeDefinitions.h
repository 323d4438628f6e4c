#pragma once
// The project's part type definitions, as `parttypes.def` holds them (docs/formats.md, "Part
// type definitions"). The `line` members say where an object was read from (0 when made in
// code) and serve only the messages.

#include <string>
#include <string_view>
#include <vector>

#include "designdata/Names.h"
#include "designdata/SchematicDesign.h"
#include "designdata/Units.h"

namespace qv::designdata {

struct PinDefinition {
    std::string number;
    int pinSwap = 0;  // pins of one gate with the same nonzero code can be swapped
    char type = 'U';  // one of "SBCOTLZPGU"
    std::string name;
    int line = 0;
};

struct GateDefinition {
    int swapType = 0;  // gates of one nonzero swap type can be swapped
    std::vector<PinDefinition> pins;
    int line = 0;
};

struct SignalDefinition {
    std::string number;
    double dimension = 0;  // in the part type's units
    std::string signal;
    int line = 0;
};

struct PartTypeDefinition {
    std::string name;
    std::vector<std::string> decals;  // the first is the default
    Units units = Units::Mils;
    std::string family = "UND";
    std::vector<Attribute> attributes;
    std::vector<GateDefinition> gates;  // gate A first
    std::vector<SignalDefinition> signals;
    int line = 0;
};

struct PartTypeDefinitions {
    std::vector<PartTypeDefinition> partTypes;
};

inline constexpr std::string_view kPinTypeLetters = "SBCOTLZPGU";

const PartTypeDefinition* findPartTypeDefinition(const PartTypeDefinitions& definitions,
                                                 std::string_view name);

}  // namespace qv::designdata
