#pragma once
// A design as the layout application imports and exports it, and a board, which is the same
// with every section (docs/formats.md, "ASCII design and board file"). The members mirror the
// file's sections; `sections` says which of them the file held. The `line` members say where an
// object was read from (0 when it was made in code) and serve only the messages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designdata/Units.h"

namespace qv::designdata {

// Section bits, as the export's section mask has them.
inline constexpr unsigned kSectionPartTypes = 0x00040;
inline constexpr unsigned kSectionParts = 0x00080;
inline constexpr unsigned kSectionNets = 0x00100;
inline constexpr unsigned kSectionAttributes = 0x00400;
inline constexpr unsigned kSectionRules = 0x04000;
inline constexpr unsigned kSectionPlacement = 0x80000;
inline constexpr unsigned kAllSections = kSectionPartTypes | kSectionParts | kSectionNets |
                                         kSectionAttributes | kSectionRules | kSectionPlacement;

// The first line of a board file; that of an ASCII design file is a catalogue text the caller
// passes in.
inline constexpr std::string_view kBoardFirstLine = "*QVBOARD* V1";

struct AsciiPin {
    std::string number;
    int pinSwap = 0;  // pins of one gate with the same nonzero code can be swapped
    std::string name;
};

struct AsciiGate {
    int swapType = 0;  // gates of one nonzero swap type and pin count can be swapped
    std::vector<AsciiPin> pins;
};

struct AsciiSignal {
    std::string number;
    std::string signal;
};

struct AsciiPartType {
    std::string name;
    std::vector<std::string> decals;
    std::vector<AsciiGate> gates;  // gate A first
    std::vector<AsciiSignal> signals;
    int line = 0;
};

struct Component {
    std::string refdes;
    std::string partType;
    std::string decal;
    int line = 0;
};

enum class Side { Top, Bottom };

struct Placement {
    std::string refdes;
    bool placed = false;  // false: UNPLACED, the other members unused
    double x = 0;
    double y = 0;
    Side side = Side::Top;
    double rotation = 0;  // degrees, 0 up to below 360
    int line = 0;
};

// A pin of a component: "<refdes>.<pin number>" in the files.
struct PinRef {
    std::string refdes;
    std::string pin;
    bool operator==(const PinRef&) const = default;
};

struct AsciiNet {
    std::string name;
    std::vector<PinRef> pins;
    int line = 0;
};

struct ComponentAttribute {
    std::string refdes;
    std::string name;
    std::string value;
    int line = 0;
};

struct AsciiDesign {
    bool board = false;  // read from (or to be written as) a board file
    Units units = Units::Mils;
    unsigned sections = 0;           // the kSection... bits of the sections present
    std::vector<std::string> rules;  // the lines between the block's "{" and "}", verbatim
    std::vector<AsciiPartType> partTypes;
    std::vector<Component> components;
    std::vector<Placement> placements;  // a component without one is unplaced
    std::vector<AsciiNet> nets;
    std::vector<ComponentAttribute> attributes;
};

// An empty board: every section present, nothing in them.
AsciiDesign emptyBoard(Units units = Units::Mils);

// "U1.12" splits at its last "." into a refdes and a pin number, neither empty.
std::optional<PinRef> parsePinRef(std::string_view text);
std::string formatPinRef(const PinRef& pin);

const AsciiPartType* findPartType(const AsciiDesign& design, std::string_view name);
const Component* findComponent(const AsciiDesign& design, std::string_view refdes);
Component* findComponent(AsciiDesign& design, std::string_view refdes);
const AsciiNet* findNet(const AsciiDesign& design, std::string_view name);
AsciiNet* findNet(AsciiDesign& design, std::string_view name);
const Placement* findPlacement(const AsciiDesign& design, std::string_view refdes);

// The part type of a component, when both are known.
const AsciiPartType* partTypeOf(const AsciiDesign& design, std::string_view refdes);

// Where a pin sits in the nets: the net's index and the pin's index in it.
struct NetPinPlace {
    size_t net = 0;
    size_t index = 0;
};
std::optional<NetPinPlace> findNetOfPin(const AsciiDesign& design, const PinRef& pin);

// A pin of a part type by number: its gate and position there, or the signal pins (gate
// equal to the number of gates).
struct PartTypePinPlace {
    size_t gate = 0;
    size_t index = 0;
};
std::optional<PartTypePinPlace> findPartTypePin(const AsciiPartType& partType,
                                                std::string_view number);

// Every pin number of a part type: its gates' in order, then its signal pins'.
std::vector<std::string> pinNumbersOf(const AsciiPartType& partType);

}  // namespace qv::designdata
