#pragma once
// The running object table and the class registry reaching servers on the session bus: the
// RemoteServers hook of src/automation. A running server is the owner of its class's bus name
// (BusNames.h); getting it takes a counted reference to its published application; starting
// one runs its LocalServer32 command line and waits, serving the bus, until the name is taken.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "automation/RemoteServers.h"
#include "automation_bus/Bus.h"

namespace qv::automation_bus {

class BusServers : public automation::RemoteServers {
  public:
    explicit BusServers(Bus& bus) : bus_(bus) {}
    ~BusServers() override;

    // Words added to every command line this starts (a caller without a window starts the
    // tools without theirs: "--no-window").
    void setExtraArguments(std::vector<std::string> words) { extra_ = std::move(words); }
    // How long a started server has to take its bus name.
    void setStartTimeout(std::chrono::milliseconds timeout) { startTimeout_ = timeout; }

    std::vector<automation::Guid> runningClasses() override;
    automation::Ptr<automation::Unknown> getRunning(const automation::Guid& clsid) override;
    automation::Ptr<automation::Unknown> start(const automation::Guid& clsid,
                                               const std::string& commandLine) override;
    // Starts several servers at once, each from its command line, and waits until every one
    // has announced itself: their active objects in the same order. Raises as start() does
    // for the first that fails (those started before it keep running, as children of ours).
    std::vector<automation::Ptr<automation::Unknown>> startAll(
        const std::vector<std::pair<automation::Guid, std::string>>& servers);

    // Ends the servers this process started (SIGTERM: each ends as when it is closed, telling
    // its clients), waiting up to `wait` for them; those still running then are killed. False
    // when one had to be killed.
    bool stopStarted(std::chrono::milliseconds wait);

  private:
    void reapChildren();
    // The unique name that owns `name` now; empty when nobody does.
    std::string ownerOf(const std::string& name);

    Bus& bus_;
    std::vector<std::string> extra_;
    std::chrono::milliseconds startTimeout_{20000};
    std::vector<pid_t> children_;  // started here, not yet reaped
};

// Installs a BusServers on the session bus as the process's hook, for a program that reaches
// its servers across processes. False, with the reason, when there is no session bus.
// The hook installed, or null when there is no session bus (the reason in `error`).
BusServers* useSessionBusServers(const std::vector<std::string>& extraArguments,
                                 std::string* error);

}  // namespace qv::automation_bus
