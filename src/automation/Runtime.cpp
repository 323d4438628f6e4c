/*
 * Holds the process's single automation tables, built on first use, and the replaceable
 * RemoteServers hook.
 */
#include "automation/Runtime.h"

#include <utility>

#include "automation/RemoteServers.h"

namespace qv::automation {

RunningObjectTable& runningObjectTable() {
    static RunningObjectTable table;
    return table;
}

ActiveObjectTable& activeObjectTable() {
    // The running object table is finished first, so it is also destroyed later than this one,
    // which refers to it.
    static ActiveObjectTable table(runningObjectTable());
    return table;
}

ClassRegistry& classRegistry() {
    static ClassRegistry registry;
    return registry;
}

namespace {
RemoteServers* installedRemote = nullptr;
}

RemoteServers* remoteServers() {
    return installedRemote;
}

RemoteServers* setRemoteServers(RemoteServers* servers) {
    return std::exchange(installedRemote, servers);
}

}  // namespace qv::automation
