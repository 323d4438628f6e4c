#pragma once
// A schematic design as the project's sheet files hold it (docs/formats.md, "Sheet file"):
// sheets of symbol instances and of nets made of segments. The `line` members say where an
// object was read from (0 when it was made in code) and serve only the messages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::designdata {

struct Attribute {
    std::string name;
    std::string value;
};

struct InstancePin {
    std::string number;  // the pin number on the board
    std::string name;    // the pin's function; stays with the symbol through swaps
    int line = 0;
};

struct Instance {
    std::string id;  // "$<sheet>I<n>"
    std::string refdes;
    std::string partType;
    std::string gate;  // "A", "B", ... or "-" for a part type with one gate
    std::vector<Attribute> attributes;
    std::vector<InstancePin> pins;  // in the gate's pin order
    int line = 0;
};

struct Connection {
    std::string instanceId;
    std::string pinNumber;
    int line = 0;
};

struct Segment {
    std::string label;  // empty: no label
    std::vector<Connection> connections;
    int line = 0;
};

struct SchematicNet {
    std::string name;
    std::vector<Segment> segments;
    int line = 0;
};

struct Sheet {
    std::vector<Instance> instances;
    std::vector<SchematicNet> nets;
};

// sheets[0] is sheet 1, and so on: a design's sheets are numbered without gaps.
struct SchematicDesign {
    std::string name;
    std::vector<Sheet> sheets;
};

// The sheet number of an instance identifier: the decimal number that begins at its second
// character ("$12I3" is on sheet 12); 0 when there is none.
int sheetOfInstance(std::string_view id);

// The sheet of that number (1 for the first), or null.
const Sheet* findSheet(const SchematicDesign& design, int number);
Sheet* findSheet(SchematicDesign& design, int number);

// The instance of that identifier, looked for on the sheet its identifier names.
const Instance* findInstance(const SchematicDesign& design, std::string_view id);
Instance* findInstance(SchematicDesign& design, std::string_view id);

// Every instance of a reference designator, sheet by sheet in file order.
std::vector<const Instance*> instancesOf(const SchematicDesign& design, std::string_view refdes);

// The pin of that number of an instance, or null.
const InstancePin* findInstancePin(const Instance& instance, std::string_view number);

// The value of an attribute, or nullopt.
std::optional<std::string> attributeValue(const std::vector<Attribute>& attributes,
                                          std::string_view name);

// A segment of a net on a sheet.
struct SegmentPlace {
    int sheet = 0;
    const SchematicNet* net = nullptr;
    const Segment* segment = nullptr;
};

// Where a pin is wired: the segment that holds its CONN line.
std::optional<SegmentPlace> findPinPlace(const SchematicDesign& design, std::string_view instanceId,
                                         std::string_view pinNumber);

// The first segment (in sheet and file order) that carries that label; its net is the net the
// label names.
std::optional<SegmentPlace> findLabel(const SchematicDesign& design, std::string_view label);

}  // namespace qv::designdata
