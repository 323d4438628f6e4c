/*
 * Keeps server classes in two places: registry entries, reached through a registry object built
 * afresh for each call, and in-memory factories keyed by cookie. createInstance joins them: it
 * first needs a non-empty LocalServer32 entry, then tries a factory of this process, then the
 * remote hook. A factory without that entry therefore does not make its class creatable.
 */
#include "automation/ClassRegistry.h"

#include "automation/AutomationError.h"
#include "automation/RemoteServers.h"

namespace qv::automation {
namespace {
const std::string kRoot = "HKEY_CLASSES_ROOT\\";
}

std::string ClassRegistry::classKey(const Guid& clsid) {
    return kRoot + "CLSID\\" + clsid.toString();
}

platform::Registry ClassRegistry::registry() const {
    return registryPath_ ? platform::Registry(*registryPath_) : platform::Registry();
}

bool ClassRegistry::registerServer(std::string_view progId, const Guid& clsid,
                                   std::string_view localServer) const {
    platform::Registry reg = registry();
    std::string id = clsid.toString();
    // The chain stops at the first failed write, and entries already written stay in place.
    return reg.write(kRoot + std::string(progId) + "\\CLSID", "", id) &&
           reg.write(classKey(clsid) + "\\ProgID", "", progId) &&
           reg.write(classKey(clsid) + "\\LocalServer32", "", localServer);
}

bool ClassRegistry::unregisterServer(std::string_view progId, const Guid& clsid) const {
    platform::Registry reg = registry();
    // Each removal runs before the results are combined, so a failure of the first does not keep
    // the other two from being tried.
    bool a = reg.remove(kRoot + std::string(progId) + "\\CLSID", "");
    bool b = reg.remove(classKey(clsid) + "\\ProgID", "");
    bool c = reg.remove(classKey(clsid) + "\\LocalServer32", "");
    return a && b && c;
}

std::optional<Guid> ClassRegistry::clsidFromProgId(std::string_view progId) const {
    auto text = registry().read(kRoot + std::string(progId) + "\\CLSID");
    if (!text) {
        return std::nullopt;
    }
    return Guid::parse(*text);
}

std::optional<std::string> ClassRegistry::localServer(const Guid& clsid) const {
    return registry().read(classKey(clsid) + "\\LocalServer32");
}

uint32_t ClassRegistry::registerFactory(const Guid& clsid, ClassFactory factory) {
    if (!factory) {
        return 0;
    }
    uint32_t cookie = nextCookie_++;
    // The counter is unsigned and wraps to 0 after 4294967295; 0 is the answer for an empty
    // factory, so counting restarts at 1.
    if (nextCookie_ == 0) {
        nextCookie_ = 1;
    }
    factories_.emplace(cookie, Registered{clsid, std::move(factory)});
    return cookie;
}

bool ClassRegistry::revokeFactory(uint32_t cookie) {
    return factories_.erase(cookie) == 1;
}

Ptr<Unknown> ClassRegistry::createInstance(const Guid& clsid) const {
    auto server = localServer(clsid);
    if (!server || server->empty()) {
        throw AutomationError(status::kClassNotRegistered,
                              "Class not registered: " + clsid.toString() + ".");
    }
    // The latest registration answers.
    for (auto it = factories_.rbegin(); it != factories_.rend(); ++it) {
        if (it->second.clsid == clsid) {
            // Copy: the factory may register or revoke factories while it runs.
            ClassFactory factory = it->second.factory;
            if (Ptr<Unknown> object = factory()) {
                return object;
            }
            // A factory that returned null ends the search: older factories of the class are not
            // asked, and control goes on to the remote hook.
            break;
        }
    }
    // No server of this process plays the class: its program is started on its own.
    if (RemoteServers* remote = remoteServers()) {
        // An AutomationError raised by start passes straight to the caller; a null result falls
        // through to the error below.
        if (Ptr<Unknown> object = remote->start(clsid, *server)) {
            return object;
        }
    }
    throw AutomationError(status::kServerExecFailure,
                          "Server execution failed: \"" + *server + "\" did not start.");
}

}  // namespace qv::automation
