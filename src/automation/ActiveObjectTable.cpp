/*
 * Registers and finds a class's running object under one moniker built from its class id, so both
 * sides meet at the same name.
 */
#include "automation/ActiveObjectTable.h"

namespace qv::automation {

uint32_t ActiveObjectTable::registerActiveObject(const Guid& clsid, Ptr<Unknown> object) {
    return table_.registerObject(std::move(object), makeMoniker(activeObjectName(clsid)));
}

Ptr<Unknown> ActiveObjectTable::getActiveObject(const Guid& clsid) const {
    return table_.getObject(*makeMoniker(activeObjectName(clsid)));
}

}  // namespace qv::automation
