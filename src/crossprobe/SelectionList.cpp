/*
 * Searches the items linearly from the front and returns a pointer into the vector, which an
 * append may invalidate.
 */
#include "crossprobe/SelectionList.h"

namespace qv::crossprobe {

const SelectionItem* SelectionList::find(int32_t schematicType, std::string_view name) const {
    for (const SelectionItem& item : items_) {
        if (item.schematicType == schematicType && item.name == name) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace qv::crossprobe
