#pragma once
// The table of running objects that clients search to find an instance of a server that is
// already running. It holds a reference to every registered object until it is revoked. With a
// RemoteServers hook installed, the active objects of servers in other processes are listed and
// found too, under the name activeObjectName(clsid).

#include <cstdint>
#include <map>
#include <vector>

#include "automation/Moniker.h"

namespace qv::automation {

class RunningObjectTable {
  public:
    // The cookie, never 0; 0 when object or moniker is missing. The same name may be
    // registered more than once; lookups find the earliest registration.
    uint32_t registerObject(Ptr<Unknown> object, Ptr<Moniker> moniker);
    bool revoke(uint32_t cookie);

    // The monikers running now, in order of registration. A snapshot: registering or revoking
    // while walking it is safe.
    std::vector<Ptr<Moniker>> enumRunning() const;

    // The object registered under a moniker of the same display name; null when none is.
    Ptr<Unknown> getObject(const Moniker& moniker) const;
    bool isRunning(const Moniker& moniker) const { return static_cast<bool>(getObject(moniker)); }

    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Ptr<Unknown> object;
        Ptr<Moniker> moniker;
    };
    uint32_t nextCookie_ = 1;
    std::map<uint32_t, Entry> entries_;
};

}  // namespace qv::automation
