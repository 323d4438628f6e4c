#pragma once
// Installing the simulated schematic editor and starting it, as its installation and the
// operating system would: the server's registry entries, a class factory that starts an editor
// when a client asks for one, and the running editor announced as the active object of its
// class. Until the simulated tools run in processes of their own, the program that hosts them
// (a test, the demo, qvflow) keeps one of these.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "viewdraw/Editor.h"

namespace qv::viewdraw {

class ViewDrawHost {
  public:
    ViewDrawHost();
    ~ViewDrawHost();
    ViewDrawHost(const ViewDrawHost&) = delete;
    ViewDrawHost& operator=(const ViewDrawHost&) = delete;

    // Writes the program id, class id and LocalServer32 (`programPath`) into the registry file
    // of the environment and registers the factory with the process's class registry. False
    // when the registry file cannot be written.
    bool install(const std::string& programPath);
    // Removes what install() registered.
    void uninstall();

    // Starts an editor as the factory would: its project folder is the registry's active
    // project, and it is announced as the active object. Any editor running before is shut
    // down without events.
    Editor& start();
    // The running editor, or null.
    Editor* running() const { return editor_.get(); }
    // Ends the running editor without events (a test's tidy-up, or the program's exit).
    void stop();

    // Told whenever what the running editor shows may have changed: at every automation
    // call it takes, every event it fires, and when one starts or ends here. Listeners run
    // where the change is made and should only take note (a window schedules a look).
    // Returns the number that removes the listener.
    int addChangeListener(std::function<void()> listener);
    void removeChangeListener(int id);

  private:
    std::unique_ptr<Editor> editor_;
    uint32_t factoryCookie_ = 0;
    uint32_t activeCookie_ = 0;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;

    void tellChange();
};

}  // namespace qv::viewdraw
