/*
 * Finds a part type by walking the list in order: the first of equal names wins, null when there
 * is none.
 */
#include "designdata/PartTypeDefinitions.h"

namespace qv::designdata {

const PartTypeDefinition* findPartTypeDefinition(const PartTypeDefinitions& definitions,
                                                 std::string_view name) {
    for (const PartTypeDefinition& p : definitions.partTypes) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

}  // namespace qv::designdata
