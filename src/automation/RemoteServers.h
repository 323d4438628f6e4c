#pragma once
// The hook through which servers in other processes join this process's tables. The automation
// layer knows only this interface; a transport (src/automation_bus) implements it and installs
// it, and from then on the running object table lists the servers it finds, its lookups reach
// them, and the class registry starts a server that has no factory here from its LocalServer32
// command line. Without a hook installed, everything stays in this process.

#include <string>
#include <vector>

#include "automation/Guid.h"
#include "automation/Ptr.h"
#include "automation/Unknown.h"

namespace qv::automation {

class RemoteServers {
  public:
    virtual ~RemoteServers() = default;

    // The classes whose active object runs in another process now.
    virtual std::vector<Guid> runningClasses() = 0;
    // A reference to the active object of the class running elsewhere; null when none runs.
    virtual Ptr<Unknown> getRunning(const Guid& clsid) = 0;
    // Starts the server's program from its registered command line and hands back its active
    // object once it has announced itself. Raises AutomationError (status::kServerExecFailure
    // when the program cannot be started or does not announce itself in time).
    virtual Ptr<Unknown> start(const Guid& clsid, const std::string& commandLine) = 0;
};

// The hook in force; null when none is. Installing returns the one it replaces.
RemoteServers* remoteServers();
RemoteServers* setRemoteServers(RemoteServers* servers);

}  // namespace qv::automation
