#pragma once
// The server side of events. An EventSource is one connection point that can fire; a server
// object keeps an EventSources set and answers findConnectionPoint from it.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "automation/ConnectionPoint.h"
#include "automation/Dispatch.h"
#include "automation/Object.h"

namespace qv::automation {

class EventSource : public Object<ConnectionPoint> {
  public:
    explicit EventSource(const Guid& eventIid) : eventIid_(eventIid) {}

    Guid interfaceId() const override { return eventIid_; }
    uint32_t advise(Unknown* sink) override;
    bool unadvise(uint32_t cookie) override;

    // Calls event `dispid` on every sink advised when the firing starts, in the order they
    // were advised, before returning. A sink unadvised by an earlier sink's handler during the
    // same firing is skipped. A sink's failure does not stop the others: the number of sinks
    // that took the event is returned.
    int fire(DispId dispid, const std::vector<Variant>& args = {});

    size_t connectionCount() const { return sinks_.size(); }

  private:
    Guid eventIid_;
    uint32_t nextCookie_ = 1;
    std::map<uint32_t, Ptr<Dispatch>> sinks_;
};

// Told of every event fired in this process, after its sinks had it: a transport announces
// events to onlookers so (a broadcast anyone on the bus can watch). One observer at a time;
// installing returns the one it replaces.
using EventObserver =
    std::function<void(const Guid& eventIid, DispId dispid, const std::vector<Variant>& args)>;
EventObserver setEventObserver(EventObserver observer);

class EventSources {
  public:
    // The point for `eventIid`, made on first use.
    EventSource& add(const Guid& eventIid);
    // Null when there is none.
    EventSource* get(const Guid& eventIid) const;
    Ptr<ConnectionPoint> find(const Guid& eventIid) const {
        return Ptr<ConnectionPoint>(get(eventIid));
    }

  private:
    std::vector<Ptr<EventSource>> points_;
};

}  // namespace qv::automation
