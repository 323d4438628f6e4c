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
};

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

    // Opens the workspace in `folder`: $QUORVANE_REGISTRY, $QUORVANE_WINDIR and $WDIR point
    // into it, the tools are installed and the active project published, and the tools marked
    // running are started with their documents. False, with the reason, when the folder is not
    // a usable workspace (nothing is changed then).
    bool open(const std::string& folder, std::string* error);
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
    viewdraw::ViewDrawHost schematic_;
    boardwright::BoardwrightHost layout_;
};

}  // namespace qv::workspace
