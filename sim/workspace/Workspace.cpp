#include "workspace/Workspace.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/RemoteServers.h"
#include "automation_bus/BusNames.h"
#include "automation_bus/BusServers.h"
#include "boardwright/BoardSaving.h"
#include "designdata/AsciiFile.h"
#include "platform/AtomicWrite.h"
#include "platform/Files.h"
#include "platform/InstallLayout.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "workspace/StoredPaths.h"
#include "workspace/WorkspaceLock.h"

namespace qv::workspace {
namespace {

namespace fs = std::filesystem;

// What a user who runs one of the placeholder programs is told.
constexpr const char* kPlaceholderScript =
    "#!/bin/sh\n"
    "echo \"$0: the simulated tool's program is not installed\" >&2\n"
    "exit 1\n";

bool writeText(const std::string& path, const std::string& text, std::string* error) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    platform::FileWriteResult written = platform::writeFileAtomically(path, text);
    if (!written) {
        *error = written.error;
    }
    return written.ok;
}

bool writePlaceholderProgram(const std::string& path, std::string* error) {
    if (!writeText(path, kPlaceholderScript, error)) {
        return false;
    }
    ::chmod(path.c_str(), 0755);
    return true;
}

// The layout application's configuration file of a fresh installation: its directories are
// kept relative to its own folder, so the workspace can be copied or moved.
std::string layoutConfigurationText() {
    std::string text = "[General]\nEditor=\n[directories]\n";
    for (const auto& [key, value] : layoutDirectories()) {
        text += key + "=" + value + "\n";
    }
    return text;
}

bool isEmptyOrMissing(const std::string& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        return true;
    }
    return fs::is_directory(folder, ec) && fs::is_empty(folder, ec);
}

// Removes everything inside `folder`, which stays.
bool emptyFolder(const std::string& folder, std::string* error) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        fs::remove_all(it->path(), ec);
        if (ec) {
            *error = "cannot remove " + it->path().string() + " from the workspace's temporary " +
                     "folder: " + ec.message();
            return false;
        }
    }
    if (ec) {
        *error = "cannot read the workspace's temporary folder " + folder + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

WorkspacePaths::WorkspacePaths(const std::string& folder)
    : root(fs::absolute(folder).lexically_normal().string()) {
    if (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    description = root + "/" + kWorkspaceFile;
    registry = root + "/registry.ini";
    settings = root + "/quorvane.ini";
    windows = root + "/windows";
    wdir = root + "/viewdraw";
    schematicProgram = wdir + "/viewdraw";
    project = root + "/project";
    layoutFolder = root + "/boardwright";
    layoutProgram = layoutFolder + "/boardwright";
    layoutConfiguration = layoutFolder + "/boardwright.ini";
    systemDir = layoutFolder + "/system";
    catalogue = systemDir + "/boardwright.mdb";
    libDir = layoutFolder + "/lib";
    boards = root + "/boards";
    temporary = root + "/tmp";
    lock = root + "/" + kLockFile;
}

std::string workspaceProblem(const std::string& folder) {
    std::error_code ec;
    fs::file_status status = fs::status(folder, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return "the workspace folder " + folder +
               " cannot be read: " + platform::readProblem(folder);
    }
    if (!fs::exists(status)) {
        return "the workspace folder " + folder + " does not exist";
    }
    if (!fs::is_directory(status)) {
        return folder + " is not a folder";
    }
    if (std::string why = platform::readProblem(folder); !why.empty()) {
        return "the workspace folder " + folder + " cannot be read: " + why;
    }
    if (!platform::fileExists(WorkspacePaths(folder).description)) {
        return folder + " is not a workspace: it has no " + kWorkspaceFile;
    }
    return {};
}

bool createWorkspace(const std::string& folder, const NewWorkspace& what, std::string* error) {
    std::string ignored;
    error = error ? error : &ignored;
    if (!isEmptyOrMissing(folder)) {
        *error = folder + " is not empty: a new workspace needs a folder of its own";
        return false;
    }
    WorkspacePaths p(folder);
    std::error_code ec;
    for (const std::string& dir :
         {p.windows, p.wdir, p.project, p.systemDir, p.libDir, p.boards, p.temporary}) {
        fs::create_directories(dir, ec);
        if (ec) {
            *error = "cannot make " + dir + ": " + ec.message();
            return false;
        }
    }
    if (!what.projectSource.empty()) {
        fs::copy(what.projectSource, p.project, fs::copy_options::recursive, ec);
        if (ec) {
            *error = "cannot copy the project " + what.projectSource + ": " + ec.message();
            return false;
        }
    } else {
        fs::create_directories(p.project + "/SCH", ec);
    }
    if (!platform::copyFile(what.catalogue, p.catalogue, true)) {
        *error = "cannot copy the message catalogue " + what.catalogue;
        return false;
    }
    // The tools' programs are started through these; where this installation has no programs
    // of the tools, a placeholder tells so.
    auto writeProgram = [&](const std::string& launcher, const char* program) {
        std::string found = platform::findHelper(program);
        return found.empty() ? writePlaceholderProgram(launcher, error)
                             : writeToolLauncher(launcher, found, error);
    };
    if (!writeProgram(p.schematicProgram, "viewdraw") ||
        !writeProgram(p.layoutProgram, "boardwright") ||
        !writeText(p.layoutConfiguration, layoutConfigurationText(), error) ||
        !writeText(p.lock, "", error) || !writeBusActivationFiles(p, error)) {
        return false;
    }
    // A design comes with an empty board of its name, for forward annotation to fill.
    std::string board;
    if (!what.design.empty()) {
        board = "boards/" + what.design + ".pcb";
        if (!writeText(p.root + "/" + board, designdata::writeBoard(designdata::emptyBoard()),
                       error)) {
            return false;
        }
    }
    std::string description = "[Schematic]\nProject=project\nDesign=" + what.design +
                              "\nRunning=1\n[Layout]\nBoard=" + board + "\nRunning=1\n";
    return writeText(p.description, description, error);
}

void forEachWorkspaceVariable(const WorkspacePaths& paths,
                              const std::function<void(const char*, const std::string&)>& set) {
    set("QUORVANE_REGISTRY", paths.registry);
    set("QUORVANE_WINDIR", paths.windows);
    set("WDIR", paths.wdir);
    // Temporary files (the compare's ECO among them) stay inside: every workspace has its own
    // numbered names to use up, and nothing of it lands in a folder shared with others.
    set("TMPDIR", paths.temporary);
    set(automation_bus::kScopeVariable, automation_bus::scopeOf(paths.root));
}

bool writeToolLauncher(const std::string& launcher, const std::string& program,
                       std::string* error) {
    // Inside double quotes the shell still reads these four.
    std::string quoted;
    for (char c : program) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') {
            quoted += '\\';
        }
        quoted += c;
    }
    // The workspace is found from the launcher's own place (with the shell's own commands: the
    // caller's PATH may have none), so a moved workspace still starts its tools; the program's
    // path is written again each time the workspace is opened.
    std::string text =
        "#!/bin/sh\n"
        "# Starts the simulated tool on the workspace this file lies in.\n"
        "exec \"" +
        quoted + "\" --workspace \"$(cd \"${0%/*}/..\" && pwd)\" \"$@\"\n";
    std::string ignored;
    error = error ? error : &ignored;
    // Left alone when it says this already: opening a workspace changes no file it need not.
    if (std::string present; platform::readFile(launcher, present) && present == text) {
        return true;
    }
    if (!writeText(launcher, text, error)) {
        return false;
    }
    ::chmod(launcher.c_str(), 0755);
    return true;
}

namespace {

// `text` as it may stand in an XML file's text.
std::string xmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Writes `text` to `path` unless it says that already.
bool writeTextIfChanged(const std::string& path, const std::string& text, std::string* error) {
    if (std::string present; platform::readFile(path, present) && present == text) {
        return true;
    }
    return writeText(path, text, error);
}

}  // namespace

bool writeBusActivationFiles(const WorkspacePaths& paths, std::string* error) {
    std::string ignored;
    error = error ? error : &ignored;
    const std::string folder = platform::joinPath(paths.root, "dbus-1");
    const std::string services = platform::joinPath(folder, "services");
    const std::string scope = automation_bus::scopeOf(paths.root);
    struct Tool {
        automation::Guid clsid;
        const std::string& launcher;
    } tools[] = {{viewdraw::kClassId, paths.schematicProgram},
                 {boardwright::kClassId, paths.layoutProgram}};
    std::set<std::string> current;  // the service files of this folder's names
    for (const Tool& tool : tools) {
        const std::string name = automation_bus::busNameFor(tool.clsid, scope);
        current.insert(name + ".service");
        // The bus reads Exec as a shell would, so the launcher's path is quoted the same way.
        std::string quoted;
        for (char c : tool.launcher) {
            if (c == '"' || c == '\\' || c == '$' || c == '`') {
                quoted += '\\';
            }
            quoted += c;
        }
        const std::string text = "# Written when the workspace was made, and again when it is "
                                 "opened in another folder.\n"
                                 "[D-BUS Service]\n"
                                 "Name=" + name + "\n"
                                 "Exec=\"" + quoted + "\" --service --open\n";
        if (!writeTextIfChanged(platform::joinPath(services, name + ".service"), text, error)) {
            return false;
        }
    }
    // A copied or moved workspace brings the files of the folder it came from, whose names and
    // launchers are that folder's: they go, so that its bus starts only its own tools.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(services, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with(automation_bus::kBusNamePrefix) && file.ends_with(".service") &&
            !current.count(file) && !platform::deleteFile(entry.path().string())) {
            *error = "cannot remove " + entry.path().string();
            return false;
        }
    }
    const std::string config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        // (An XML comment may not hold two dashes in a row, so the command is not spelt out.)
        "<!-- A session bus that starts this workspace's tools when a client calls them:\n"
        "     give this file to dbus-run-session as its configuration file. -->\n"
        "<busconfig>\n"
        "  <include>/usr/share/dbus-1/session.conf</include>\n"
        "  <servicedir>" + xmlText(services) + "</servicedir>\n"
        "</busconfig>\n";
    return writeTextIfChanged(platform::joinPath(folder, "session.conf"), config, error);
}

Workspace::~Workspace() {
    close();
}

bool Workspace::open(const std::string& folder, std::string* error, Hosting hosting,
                     bool toolWindows) {
    std::string ignored;
    error = error ? error : &ignored;
    close();
    if (std::string problem = workspaceProblem(folder); !problem.empty()) {
        *error = std::move(problem);
        return false;
    }
    WorkspacePaths p(folder);
    platform::Profile description(p.description);
    std::string project = description.getString("Schematic", "Project", "project");
    p.project = platform::joinPath(p.root, project);
    if (!platform::directoryExists(p.project)) {
        *error = "the workspace's schematic project " + p.project + " does not exist";
        return false;
    }
    if (!platform::fileExists(p.layoutConfiguration) || !platform::fileExists(p.catalogue)) {
        *error = "the workspace's layout installation in " + p.layoutFolder + " is incomplete";
        return false;
    }

    mended_.clear();
    if (!mendAbsolutePaths(p, &mended_, error)) {
        return false;
    }
    if (!platform::ensureDirectory(p.temporary)) {
        *error = "cannot make the workspace's temporary folder " + p.temporary;
        return false;
    }
    // What an earlier command left there (the ECO files a compare showed) has been seen by
    // now; under the lock nobody else is using them, so the numbered names are free again.
    if (!emptyFolder(p.temporary, error)) {
        return false;
    }

    // A workspace refused further on (a design or board the tools cannot open) must be left
    // as it was found, so the registry file as it stands is kept to be put back.
    std::optional<std::string> registryBefore;
    if (std::string text; platform::readFile(p.registry, text)) {
        registryBefore = std::move(text);
    }
    auto refuse = [&](std::string why) {
        *error = std::move(why);
        // A tool started for a workspace that is then refused does not stay behind.
        stopStartedTools();
        close();
        if (registryBefore) {
            std::string ignoredError;
            writeText(p.registry, *registryBefore, &ignoredError);
        } else {
            platform::deleteFile(p.registry);
        }
        return false;
    };

    forEachWorkspaceVariable(
        p, [this](const char* name, const std::string& value) { setEnvironment(name, value); });
    paths_ = p;

    // The editor reports its project folder with a closing separator, so that a file name
    // put right after it lands inside.
    platform::Registry registry;
    if (!registry.write(viewdraw::kProjectKey, viewdraw::kProjectValue, p.project + "/")) {
        return refuse("cannot write the workspace's registry file " + p.registry);
    }
    hosting_ = hosting;
    if (hosting == Hosting::Bus) {
        if (std::string why = startToolPrograms(p, description, toolWindows); !why.empty()) {
            return refuse(why);
        }
        // Only a workspace that opened: one refused is left as it was found.
        if (std::string why; !writeBusActivationFiles(p, &why)) {
            return refuse("cannot write the workspace's bus activation files: " + why);
        }
        return true;
    }
    if (!schematic_.install(p.schematicProgram) || !layout_.install(p.layoutProgram)) {
        return refuse("cannot write the workspace's registry file " + p.registry);
    }

    if (description.getInt("Schematic", "Running", 1) == 1) {
        viewdraw::Editor& editor = schematic_.start();
        std::string design = description.getString("Schematic", "Design", "");
        if (!design.empty() && !editor.openDesign(p.project, design)) {
            return refuse("the schematic editor cannot open design " + design + ": " +
                          editor.lastError);
        }
    }
    if (description.getInt("Layout", "Running", 1) == 1) {
        boardwright::Application& application = layout_.start();
        std::string board = description.getString("Layout", "Board", "");
        if (!board.empty() && !application.openBoard(platform::joinPath(p.root, board))) {
            return refuse("the layout application cannot open board " + board + ": " +
                          application.lastError);
        }
    }
    return true;
}

std::string Workspace::startToolPrograms(const WorkspacePaths& p,
                                         const platform::Profile& description, bool toolWindows) {
    std::string error;
    servers_ = automation_bus::useSessionBusServers(
        toolWindows ? std::vector<std::string>{} : std::vector<std::string>{"--no-window"}, &error);
    if (!servers_) {
        std::string why = "the simulated tools cannot be reached: " + error;
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
            // A shell outside a desktop session (a login over ssh, a container) has no bus.
            why += " (there is no session bus here: run the command under dbus-run-session, or "
                   "give --in-process to keep the tools inside it)";
        }
        return why;
    }
    struct Tool {
        const char* program;
        const char* section;
        std::string_view progId;
        automation::Guid clsid;
        const std::string& launcher;
    } tools[] = {
        {"viewdraw", "Schematic", viewdraw::kProgId, viewdraw::kClassId, p.schematicProgram},
        {"boardwright", "Layout", boardwright::kProgId, boardwright::kClassId, p.layoutProgram}};
    automation::ClassRegistry classes;
    std::vector<std::pair<automation::Guid, std::string>> toStart;
    std::string starting;  // the program's name, when only one is started
    for (const Tool& tool : tools) {
        std::string program = platform::findHelper(tool.program);
        if (program.empty()) {
            return std::string("the simulated tool's program ") + tool.program +
                   " is not installed beside this one";
        }
        if (!writeToolLauncher(tool.launcher, program, &error)) {
            return "cannot write " + tool.launcher + ": " + error;
        }
        const std::string& commandLine = tool.launcher;
        if (!classes.registerServer(tool.progId, tool.clsid, commandLine)) {
            return "cannot write the workspace's registry file " + p.registry;
        }
        if (description.getInt(tool.section, "Running", 1) != 1 ||
            servers_->getRunning(tool.clsid)) {
            continue;
        }
        toStart.emplace_back(tool.clsid, "\"" + commandLine + "\" --open");
        starting = tool.program;
    }
    try {
        // Both at once: each takes a while to come up.
        servers_->startAll(toStart);
    } catch (const automation::AutomationError& e) {
        // The description names the command line of the one that failed.
        return (toStart.size() == 1 ? "the simulated tool " + starting
                                    : std::string("one of the simulated tools")) +
               " cannot start on the workspace: " + e.description();
    }
    return {};
}

bool Workspace::stopStartedTools() {
    return servers_ ? servers_->stopStarted(std::chrono::seconds(10)) : true;
}

void Workspace::close() {
    layout_.stop();
    layout_.uninstall();
    schematic_.stop();
    schematic_.uninstall();
    for (const auto& [name, value] : savedEnvironment_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    savedEnvironment_.clear();
    paths_.reset();
    if (servers_ && hosting_ == Hosting::Bus) {
        automation::setRemoteServers(nullptr);
    }
    hosting_ = Hosting::InProcess;
}

void Workspace::askToSaveChanges() {
    // Tools of their own ask in their own windows when they are closed.
    if (hosting_ == Hosting::Bus) {
        return;
    }
    // Only the boards can change here: the schematic editor's designs are edited in their
    // files (the netlisters write them) and read again, never changed in the editor.
    boardwright::Application* application = layout_.running();
    if (application && !application->gone) {
        boardwright::AskToSaveChangedBoards(*application, false);
    }
}

void Workspace::setEnvironment(const char* name, const std::string& value) {
    if (savedEnvironment_.count(name) == 0) {
        const char* old = std::getenv(name);
        savedEnvironment_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    ::setenv(name, value.c_str(), 1);
}

}  // namespace qv::workspace
