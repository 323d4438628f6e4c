#pragma once
// A workspace: one folder holding a whole simulated world (the schematic project, the layout
// application's installation and boards, a registry file and the program's settings file), so
// that nothing outside it is touched. docs/formats.md describes its layout. A program given a
// workspace reaches the simulated tools as programs of their own on the session bus, or (for
// tests) hosts them in its own process: opening the workspace points the environment at the
// folder, installs the tools and starts the ones the workspace says are running.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "boardwright/BoardwrightHost.h"
#include "platform/Profile.h"
#include "viewdraw/ViewDrawHost.h"

namespace qv::automation_bus {
class BusServers;
}

namespace qv::workspace {

inline constexpr const char* kWorkspaceFile = "workspace.ini";

// Where everything of a workspace lives.
struct WorkspacePaths {
    explicit WorkspacePaths(const std::string& root);

    std::string root;
    std::string description;  // workspace.ini
    std::string registry;     // registry.ini
    std::string settings;     // quorvane.ini
    std::string windows;      // the Windows directory stand-in
    std::string wdir;         // the schematic editor's installation
    std::string schematicProgram;
    std::string project;  // the schematic project
    std::string layoutFolder;
    std::string layoutProgram;
    std::string layoutConfiguration;
    std::string systemDir;
    std::string catalogue;
    std::string libDir;
    std::string boards;
    std::string temporary;  // tmp/: the temporary folder ($TMPDIR) while it is open
    std::string lock;       // workspace.lock (WorkspaceLock.h)
};

// Why `folder` cannot be opened as a workspace ("the workspace folder DIR does not exist",
// "DIR is not a folder", "DIR is not a workspace: it has no workspace.ini"), or empty.
std::string workspaceProblem(const std::string& folder);

// What a new workspace starts with.
struct NewWorkspace {
    std::string projectSource;  // a schematic project folder to copy; empty: an empty project
    std::string design;         // the design the editor has open at start; empty: none
    std::string catalogue;      // the layout application's message catalogue to install
};

// Makes `folder` (new or empty) a workspace. False, with the reason, when it holds files
// already, the project or the catalogue cannot be copied, or the folder cannot be written.
bool createWorkspace(const std::string& folder, const NewWorkspace& what, std::string* error);

// The environment of a program working in the workspace: $QUORVANE_REGISTRY, $QUORVANE_WINDIR,
// $WDIR and $TMPDIR point into it, and $QUORVANE_BUS_SCOPE keeps its tools on the session bus
// apart from another workspace's. Calls `set` for each variable and its value.
void forEachWorkspaceVariable(const WorkspacePaths& paths,
                              const std::function<void(const char*, const std::string&)>& set);

// Makes the tool's program in the workspace's installation (`launcher`: paths.schematicProgram
// or paths.layoutProgram, the path its LocalServer32 entry names and the layout configuration
// file is found beside) start the simulated tool's program `program` on the workspace the
// launcher lies in, with the launcher's arguments. False, with the reason, when it cannot be
// written.
bool writeToolLauncher(const std::string& launcher, const std::string& program, std::string* error);

// Makes the workspace's tools startable by the session bus itself (bus activation), so that a
// client that knows only their bus names reaches them: a service file per tool in
// dbus-1/services/ that starts its launcher without a window, and dbus-1/session.conf, the
// standard session bus configuration with that folder added:
//   dbus-run-session --config-file=WORKSPACE/dbus-1/session.conf -- PROGRAM
// Written when the workspace is made; the names are those of the workspace's scope, made from
// its folder, so opening it with its tools on the bus writes them again when it has moved.
// False, with the reason, when one cannot be written.
bool writeBusActivationFiles(const WorkspacePaths& paths, std::string* error);

// How a workspace's tools run: inside the program that opens it (tests), or as programs of
// their own reached across the session bus (Quorvane, qvflow).
enum class Hosting { InProcess, Bus };

class Workspace {
  public:
    Workspace() = default;
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Opens the workspace in `folder`: $QUORVANE_REGISTRY, $QUORVANE_WINDIR, $WDIR and
    // $TMPDIR point into it, the tools are installed and the active project published, and the
    // tools marked running are started with their documents. A workspace whose files still
    // hold absolute paths into the folder it was made in has them made relative first
    // (mendedPaths() then says so). False, with the reason, when the folder is not a usable
    // workspace (nothing is changed then). The caller holds the workspace's lock
    // (WorkspaceLock.h) while it is open.
    //
    // With Hosting::Bus the tools are programs of their own (`viewdraw` and `boardwright`,
    // found beside this program or among the installation's helpers): their LocalServer32
    // entries name those programs on this workspace, the process reaches servers across the
    // session bus from then on, and the tools marked running that are not running yet are
    // started with their documents (`toolWindows`: with their windows).
    bool open(const std::string& folder, std::string* error, Hosting hosting = Hosting::InProcess,
              bool toolWindows = false);
    Hosting hosting() const { return hosting_; }
    // With Hosting::Bus: ends the tools this program started (each tells its clients, as when
    // it is closed). False when one had to be killed.
    bool stopStartedTools();
    // What opening mended in the workspace's files (empty: nothing).
    const std::string& mendedPaths() const { return mended_; }
    // Stops the tools and gives the environment back as it was.
    void close();
    // Before the program that hosts the tools ends them: each asks, as its own program asks
    // when it is closed, whether to save what changed in it (the layout application each
    // changed board, through the current desktop), and saves it on Yes.
    void askToSaveChanges();
    bool isOpen() const { return paths_.has_value(); }

    const WorkspacePaths& paths() const { return *paths_; }
    viewdraw::ViewDrawHost& schematicHost() { return schematic_; }
    boardwright::BoardwrightHost& layoutHost() { return layout_; }

  private:
    void setEnvironment(const char* name, const std::string& value);
    // Why the tools' programs cannot be registered or started; empty when they run.
    std::string startToolPrograms(const WorkspacePaths& p, const platform::Profile& description,
                                  bool toolWindows);

    std::optional<WorkspacePaths> paths_;
    std::map<std::string, std::optional<std::string>> savedEnvironment_;
    std::string mended_;
    Hosting hosting_ = Hosting::InProcess;
    automation_bus::BusServers* servers_ = nullptr;
    viewdraw::ViewDrawHost schematic_;
    boardwright::BoardwrightHost layout_;
};

}  // namespace qv::workspace
