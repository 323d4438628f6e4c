#pragma once
// Installing the simulated layout application and starting it, as its installation and the
// operating system would: the server's registry entries, a class factory that starts an
// application when a client asks for one, and the running application registered in the
// running object table under the name of its class. Until the simulated tools run in processes
// of their own, the program that hosts them (a test, the demo, qvflow) keeps one of these.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "boardwright/Application.h"

namespace qv::boardwright {

class BoardwrightHost {
  public:
    BoardwrightHost();
    ~BoardwrightHost();
    BoardwrightHost(const BoardwrightHost&) = delete;
    BoardwrightHost& operator=(const BoardwrightHost&) = delete;

    // Writes the program id, class id and LocalServer32 (`programPath`) into the registry file
    // of the environment and registers the factory with the process's class registry; the
    // applications started later run from `programPath`. False when the registry file cannot
    // be written.
    bool install(const std::string& programPath);
    // Removes the factory install() registered; the registry entries stay, as an installation
    // whose program is not running leaves them.
    void uninstall();

    // Starts an application as the factory would, from the installed program path, and
    // registers it in the running object table as the active object of its class ("!" and the
    // braced class id). Any application running before is stopped without events.
    Application& start();
    // The running application, or null. An application that quit stays here, no longer
    // answering and no longer registered, until stop() or the next start().
    Application* running() const { return application_.get(); }
    // Ends the running application without events (a test's tidy-up, or the program's exit).
    void stop();

    // Told whenever what the running application shows may have changed: at every automation
    // call it takes, every event it fires, and when one starts or ends here. Listeners run
    // where the change is made and should only take note (a window schedules a look).
    // Returns the number that removes the listener.
    int addChangeListener(std::function<void()> listener);
    void removeChangeListener(int id);

  private:
    void revoke();

    std::string programPath_;
    std::unique_ptr<Application> application_;
    uint32_t factoryCookie_ = 0;
    uint32_t activeCookie_ = 0;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;

    void tellChange();
};

}  // namespace qv::boardwright
