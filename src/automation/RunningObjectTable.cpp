/*
 * Keeps this process's running objects under cookies and finds them again by their moniker's
 * display name. Local entries are searched first, and the RemoteServers hook is asked only when
 * none matches.
 */
#include "automation/RunningObjectTable.h"

#include "automation/RemoteServers.h"

namespace qv::automation {

uint32_t RunningObjectTable::registerObject(Ptr<Unknown> object, Ptr<Moniker> moniker) {
    if (!object || !moniker) {
        return 0;
    }
    uint32_t cookie = nextCookie_++;
    // After 4294967295 the counter wraps to 0, which means failure to callers, so it goes on at 1.
    if (nextCookie_ == 0) {
        nextCookie_ = 1;
    }
    entries_.emplace(cookie, Entry{std::move(object), std::move(moniker)});
    return cookie;
}

bool RunningObjectTable::revoke(uint32_t cookie) {
    // Move the entry out first: releasing the object may come back into this table.
    auto it = entries_.find(cookie);
    if (it == entries_.end()) {
        return false;
    }
    Entry gone = std::move(it->second);
    entries_.erase(it);
    return true;
}

std::vector<Ptr<Moniker>> RunningObjectTable::enumRunning() const {
    std::vector<Ptr<Moniker>> out;
    out.reserve(entries_.size());
    for (const auto& [cookie, e] : entries_) {
        out.push_back(e.moniker);
    }
    // Servers in other processes are listed as their active objects are named here.
    if (RemoteServers* remote = remoteServers()) {
        for (const Guid& clsid : remote->runningClasses()) {
            out.push_back(makeMoniker(activeObjectName(clsid)));
        }
    }
    return out;
}

Ptr<Unknown> RunningObjectTable::getObject(const Moniker& moniker) const {
    std::string name = moniker.displayName();
    // The map is ordered by cookie, so of two entries with one name the lower cookie wins.
    for (const auto& [cookie, e] : entries_) {
        if (e.moniker->displayName() == name) {
            return e.object;
        }
    }
    RemoteServers* remote = remoteServers();
    // An active object's name is an exclamation mark and a braced class id: 1 + 38 = 39
    // characters. Other lengths cannot be one and are not parsed.
    if (remote && name.size() == 39 && name[0] == '!') {
        if (std::optional<Guid> clsid = Guid::parse(std::string_view(name).substr(1))) {
            return remote->getRunning(*clsid);
        }
    }
    return {};
}

}  // namespace qv::automation
