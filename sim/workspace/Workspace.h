#pragma once
// A workspace: one folder holding a whole simulated world (the schematic project, the layout
// application's installation and boards, a registry file and the program's settings file), so
// that nothing outside it is touched. docs/formats.md describes its layout. A program given a
// workspace hosts the simulated tools in its own process until they run in processes of their
// own: opening the workspace points the environment at the folder, installs the tools and
// starts the ones the workspace says are running.

#include <map>
#include <optional>
#include <string>

#include "boardwright/BoardwrightHost.h"
#include "viewdraw/ViewDrawHost.h"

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
    bool open(const std::string& folder, std::string* error);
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

    std::optional<WorkspacePaths> paths_;
    std::map<std::string, std::optional<std::string>> savedEnvironment_;
    std::string mended_;
    viewdraw::ViewDrawHost schematic_;
    boardwright::BoardwrightHost layout_;
};

}  // namespace qv::workspace
