#pragma once
// Classes of automation servers. What installing a server writes lives in the registry file:
//   HKEY_CLASSES_ROOT\<program id>\CLSID              @ = {class id}
//   HKEY_CLASSES_ROOT\CLSID\{class id}\ProgID          @ = <program id>
//   HKEY_CLASSES_ROOT\CLSID\{class id}\LocalServer32   @ = the server's command line
// What starting a server does is a factory registered for its class id when the server runs in
// this process (the factory plays the started server and hands back its application object);
// otherwise the RemoteServers hook starts the LocalServer32 program as a process of its own.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "automation/Guid.h"
#include "automation/Ptr.h"
#include "platform/Registry.h"

namespace qv::automation {

using ClassFactory = std::function<Ptr<Unknown>()>;

class ClassRegistry {
  public:
    // Entries go to the registry file of the environment, looked up afresh at every call.
    ClassRegistry() = default;
    // Entries go to this registry file.
    explicit ClassRegistry(std::string registryPath) : registryPath_(std::move(registryPath)) {}

    // Installing and removing a server's entries. False when the registry file cannot be
    // written.
    bool registerServer(std::string_view progId, const Guid& clsid,
                        std::string_view localServer) const;
    bool unregisterServer(std::string_view progId, const Guid& clsid) const;

    // nullopt when the program id is not registered or its class id does not parse.
    std::optional<Guid> clsidFromProgId(std::string_view progId) const;
    std::optional<std::string> localServer(const Guid& clsid) const;

    // The cookie, never 0; 0 when the factory is empty. A later factory for the same class
    // takes over until it is revoked.
    uint32_t registerFactory(const Guid& clsid, ClassFactory factory);
    bool revokeFactory(uint32_t cookie);

    // A new object of the class. Raises AutomationError: status::kClassNotRegistered when the
    // class has no LocalServer32 entry, status::kServerExecFailure when it has one but no
    // server answers (no factory and no program started, or the factory made nothing).
    Ptr<Unknown> createInstance(const Guid& clsid) const;

    static std::string classKey(const Guid& clsid);

  private:
    platform::Registry registry() const;

    std::optional<std::string> registryPath_;
    uint32_t nextCookie_ = 1;
    struct Registered {
        Guid clsid;
        ClassFactory factory;
    };
    std::map<uint32_t, Registered> factories_;
};

}  // namespace qv::automation
