#include "automation/EventSource.h"

namespace qv::automation {
namespace {
EventObserver& observer() {
    static EventObserver installed;
    return installed;
}
}  // namespace

EventObserver setEventObserver(EventObserver next) {
    return std::exchange(observer(), std::move(next));
}

uint32_t EventSource::advise(Unknown* sink) {
    if (!sink) {
        return 0;
    }
    // An event interface is a dispatch interface: the sink answers for it with that.
    auto* events = static_cast<Dispatch*>(sink->queryInterface(eventIid_));
    if (!events) {
        return 0;
    }
    uint32_t cookie = nextCookie_++;
    if (nextCookie_ == 0) {
        nextCookie_ = 1;
    }
    sinks_.emplace(cookie, Ptr<Dispatch>::adopt(events));
    return cookie;
}

bool EventSource::unadvise(uint32_t cookie) {
    return sinks_.erase(cookie) == 1;
}

int EventSource::fire(DispId dispid, const std::vector<Variant>& args) {
    // Handlers may advise, unadvise or fire again while this runs, so walk a copy; the copy's
    // references also keep each sink alive through its own handler.
    std::vector<std::pair<uint32_t, Ptr<Dispatch>>> snapshot(sinks_.begin(), sinks_.end());
    Ptr<EventSource> self(this);  // a handler may drop the last outside reference to us
    int delivered = 0;
    for (auto& [cookie, sink] : snapshot) {
        auto still = sinks_.find(cookie);
        if (still == sinks_.end() || still->second.get() != sink.get()) {
            continue;
        }
        try {
            sink->invoke(dispid, InvokeKind::Method, args);
            ++delivered;
        } catch (const AutomationError&) {
            // The sink's trouble is its own; the other sinks still hear of the event.
        }
    }
    if (const EventObserver& watching = observer()) {
        watching(eventIid_, dispid, args);
    }
    return delivered;
}

EventSource& EventSources::add(const Guid& eventIid) {
    if (EventSource* existing = get(eventIid)) {
        return *existing;
    }
    points_.push_back(makeObject<EventSource>(eventIid));
    return *points_.back();
}

EventSource* EventSources::get(const Guid& eventIid) const {
    for (const auto& p : points_) {
        if (p->interfaceId() == eventIid) {
            return p.get();
        }
    }
    return nullptr;
}

}  // namespace qv::automation
