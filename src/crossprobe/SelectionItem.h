#pragma once
// One design object as cross-probing passes it between the tools.

#include <cstdint>
#include <string>

namespace qv::crossprobe {

// The layout application's object kind codes.
enum LayoutKind : int32_t {
    kLayoutComponent = 1,
    kLayoutNet = 2,
    kLayoutPin = 3,
};

// The schematic editor's object type codes.
enum SchematicType : int32_t {
    kSchematicNet = 5,
    kSchematicComponent = 7,
    kSchematicPin = 12,
};

// A schematic sheet number not yet known.
inline constexpr int32_t kNoSheet = -1;

struct SelectionItem {
    int32_t layoutKind = 0;
    int32_t schematicType = 0;
    std::string name;   // the object's name in the tool the item belongs to
    std::string label;  // a selected schematic net's own label, else empty
    int32_t sheet = kNoSheet;
    int32_t resolved = 0;  // 1: the net name is final

    // Type and name make an object; the rest is what is known about it.
    friend bool operator==(const SelectionItem& a, const SelectionItem& b) {
        return a.schematicType == b.schematicType && a.name == b.name;
    }
};

}  // namespace qv::crossprobe
