#pragma once
// What the two simulated tools' programs share: their command line, the workspace they work in,
// publishing the running tool on the session bus, and the loop that serves the bus until the
// tool ends (with its window, through Qt's loop; without, the bus's own wait).
//
//   PROGRAM --workspace DIR [--no-window] [--open]
//
// --open opens the documents the workspace names (as the program that opens the workspace
// starts its tools); a tool started from its LocalServer32 entry starts with none, as any
// started server does.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/Guid.h"
#include "automation/Ptr.h"
#include "automation/Unknown.h"
#include "automation_bus/Bus.h"
#include "workspace/Workspace.h"

class QWidget;

namespace qv::toolprogram {

struct ToolOptions {
    std::string workspace;
    bool window = true;
    bool open = false;
    // Without a window: end with the program that started it (--no-window), or only when the
    // bus ends or a client asks (--service, for the bus itself starting it).
    bool endWithStarter = false;
};

// The options, or false with the reason told on standard error (exit status 2).
bool parseToolOptions(int argc, char** argv, const char* program, ToolOptions& options);

// Points the environment at the workspace and connects to the session bus. Null, with the
// reason told, when the workspace or the bus cannot be used.
automation_bus::Bus* enterWorkspace(const char* program, const workspace::WorkspacePaths& paths);

// The tool's own full path, for its LocalServer32 entry.
std::string ownProgramPath(const char* argv0);

struct ToolRun {
    const char* program;
    automation_bus::Bus* bus;
    automation::Guid clsid;
    automation::Ptr<automation::Unknown> application;
    std::string toolInterface;
    std::vector<automation_bus::PublishedProperty> properties;
    // Ends the tool as its own program would when asked to end (its clients hear the Quit or
    // Shutdown event).
    std::function<void()> endTool;
    // Whether the tool has ended (a client asked it to quit, or its window was closed).
    std::function<bool()> ended;
    // Makes the tool's window; only called with a window wanted.
    std::function<std::unique_ptr<QWidget>()> makeWindow;
    // Where the window opens: the tools line up from the right of the screen (0 the rightmost),
    // leaving its left to Quorvane's sheet, as no one program sees all three windows.
    int slotFromRight = 0;
};

// Publishes the tool and serves until it ends or the program is asked to end (SIGTERM,
// SIGINT); the exit status.
int runTool(int argc, char** argv, const ToolOptions& options, ToolRun& run);

}  // namespace qv::toolprogram
