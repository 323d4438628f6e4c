#pragma once
// The root of every automation interface: reference counting and asking an object for another
// of its interfaces. An object lives while references to it are held and deletes itself when
// the last one is released, so every reference a client takes must be released exactly once.

#include <cstdint>

#include "automation/Guid.h"

namespace qv::automation {

class Unknown {
  public:
    static constexpr Guid iid = guidOf("{00000000-0000-0000-C000-000000000046}");

    // Both return the new count, which is only good for diagnostics and tests.
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;

    // The interface `iid` of this object with a reference added, or null when the object does
    // not have it. The pointer is that interface's, to be cast to the matching class.
    virtual void* queryInterface(const Guid& iid) = 0;

  protected:
    virtual ~Unknown() = default;
};

}  // namespace qv::automation
