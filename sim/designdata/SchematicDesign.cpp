/*
 * Answers questions about a design by walking its nested vectors; no index is kept, so each call
 * searches afresh. A lookup by instance id first reads the sheet number out of the id and then
 * searches that sheet alone, while lookups by reference designator or label go through the sheets
 * in order. The pointers handed out point into the design's own vectors, so adding or removing
 * elements there can leave them dangling.
 */
#include "designdata/SchematicDesign.h"

#include <limits>

namespace qv::designdata {

// The first character is skipped without being looked at, and reading stops at the first
// non-digit: "$12I3" gives 1, then 1 * 10 + 2 = 12, and ends at the "I".
int sheetOfInstance(std::string_view id) {
    int sheet = 0;
    for (size_t i = 1; i < id.size() && id[i] >= '0' && id[i] <= '9'; ++i) {
        int digit = id[i] - '0';
        // Tested before the multiplication because signed overflow is undefined. With a 32-bit
        // int, 214748364 followed by 8 exceeds (2147483647 - 8) / 10 = 214748363, so the result
        // sticks at the maximum instead of wrapping to a number that might be a real sheet.
        if (sheet > (std::numeric_limits<int>::max() - digit) / 10) {
            return std::numeric_limits<int>::max();
        }
        sheet = sheet * 10 + digit;
    }
    return sheet;
}

const Sheet* findSheet(const SchematicDesign& design, int number) {
    // The lower bound goes first so that a negative number never reaches the cast to size_t. It
    // also turns away the 0 that sheetOfInstance gives for an id without a number.
    if (number < 1 || static_cast<size_t>(number) > design.sheets.size()) {
        return nullptr;
    }
    return &design.sheets[static_cast<size_t>(number) - 1];
}

Sheet* findSheet(SchematicDesign& design, int number) {
    // Casting const away is sound here because the caller's design was not const to begin with.
    return const_cast<Sheet*>(findSheet(static_cast<const SchematicDesign&>(design), number));
}

const Instance* findInstance(const SchematicDesign& design, std::string_view id) {
    const Sheet* sheet = findSheet(design, sheetOfInstance(id));
    if (sheet) {
        for (const Instance& instance : sheet->instances) {
            if (instance.id == id) {
                return &instance;
            }
        }
    }
    return nullptr;
}

Instance* findInstance(SchematicDesign& design, std::string_view id) {
    return const_cast<Instance*>(findInstance(static_cast<const SchematicDesign&>(design), id));
}

std::vector<const Instance*> instancesOf(const SchematicDesign& design, std::string_view refdes) {
    std::vector<const Instance*> found;
    for (const Sheet& sheet : design.sheets) {
        for (const Instance& instance : sheet.instances) {
            if (instance.refdes == refdes) {
                found.push_back(&instance);
            }
        }
    }
    return found;
}

const InstancePin* findInstancePin(const Instance& instance, std::string_view number) {
    // Pin numbers are short and mostly of one length: the first byte tells most apart without
    // a call to compare the rest.
    for (const InstancePin& pin : instance.pins) {
        // The empty test must precede the look at the first byte, since indexing an empty
        // string_view is undefined. Two empty numbers count as equal.
        if (pin.number.size() == number.size() &&
            (number.empty() || (pin.number[0] == number[0] && pin.number == number))) {
            return &pin;
        }
    }
    return nullptr;
}

std::optional<std::string> attributeValue(const std::vector<Attribute>& attributes,
                                          std::string_view name) {
    for (const Attribute& a : attributes) {
        if (a.name == name) {
            return a.value;
        }
    }
    return std::nullopt;
}

std::optional<SegmentPlace> findPinPlace(const SchematicDesign& design, std::string_view instanceId,
                                         std::string_view pinNumber) {
    const int number = sheetOfInstance(instanceId);
    const Sheet* sheet = findSheet(design, number);
    if (!sheet) {
        return std::nullopt;
    }
    for (const SchematicNet& net : sheet->nets) {
        for (const Segment& segment : net.segments) {
            for (const Connection& c : segment.connections) {
                // The first match is enough: in a design that passed validateDesign a pin is on at
                // most one segment.
                if (c.instanceId == instanceId && c.pinNumber == pinNumber) {
                    return SegmentPlace{number, &net, &segment};
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<SegmentPlace> findLabel(const SchematicDesign& design, std::string_view label) {
    // Segments without a label store an empty one, so an empty search would otherwise match the
    // first of them.
    if (label.empty()) {
        return std::nullopt;
    }
    for (size_t s = 0; s < design.sheets.size(); ++s) {
        for (const SchematicNet& net : design.sheets[s].nets) {
            for (const Segment& segment : net.segments) {
                if (segment.label == label) {
                    return SegmentPlace{static_cast<int>(s + 1), &net, &segment};
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace qv::designdata
