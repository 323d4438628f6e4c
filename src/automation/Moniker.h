#pragma once
// A name of a running object. Only its display name matters here: the running object table
// compares monikers by it, and clients read the class id out of it.

#include <string>

#include "automation/Object.h"
#include "automation/Unknown.h"

namespace qv::automation {

class Moniker : public Unknown {
  public:
    static constexpr Guid iid = guidOf("{0000000F-0000-0000-C000-000000000046}");
    virtual std::string displayName() const = 0;
};

// A moniker that is nothing but its display name.
Ptr<Moniker> makeMoniker(std::string displayName);

// The display name under which an object is registered as the active object of its class:
// "!" followed by the braced class id.
std::string activeObjectName(const Guid& clsid);

}  // namespace qv::automation
