#pragma once
// The active object of a class: the running instance a server announces for its class id.
// Kept in the running object table under the name activeObjectName(clsid), so that a client
// walking that table finds it too.

#include <cstdint>

#include "automation/RunningObjectTable.h"

namespace qv::automation {

class ActiveObjectTable {
  public:
    explicit ActiveObjectTable(RunningObjectTable& table) : table_(table) {}

    uint32_t registerActiveObject(const Guid& clsid, Ptr<Unknown> object);
    bool revokeActiveObject(uint32_t cookie) { return table_.revoke(cookie); }
    // Null when no object of the class is active.
    Ptr<Unknown> getActiveObject(const Guid& clsid) const;

  private:
    RunningObjectTable& table_;
};

}  // namespace qv::automation
