#pragma once
// Events: a server object that fires events is a connection point container with one
// connection point per event interface; a client advises its sink on a point and gets a
// cookie, and unadvises with that cookie. Events are delivered synchronously on the firing
// thread, so a sink runs while the server is still inside the call that caused the event,
// and possibly while the client's own call into that server has not returned yet.

#include <cstdint>

#include "automation/Ptr.h"
#include "automation/Unknown.h"

namespace qv::automation {

class ConnectionPoint : public Unknown {
  public:
    static constexpr Guid iid = guidOf("{B196B286-BAB4-101A-B69C-00AA00341D07}");

    virtual Guid interfaceId() const = 0;

    // Asks `sink` for the event interface (it answers with its dispatch interface) and keeps
    // that reference until unadvised. The cookie, never 0; 0 when the sink does not answer.
    virtual uint32_t advise(Unknown* sink) = 0;

    // False when the cookie names no connection of this point.
    virtual bool unadvise(uint32_t cookie) = 0;
};

class ConnectionPointContainer : public Unknown {
  public:
    static constexpr Guid iid = guidOf("{B196B284-BAB4-101A-B69C-00AA00341D07}");

    // Null when the object fires no events of that interface.
    virtual Ptr<ConnectionPoint> findConnectionPoint(const Guid& eventIid) = 0;
};

}  // namespace qv::automation
