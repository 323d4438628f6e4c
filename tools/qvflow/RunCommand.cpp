// forward, library-parts, backward and compare: the program's own start-up, sheet and
// Documents page on a workspace, with the choices of the command line.

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "Commands.h"
#include "FlowDesktop.h"
#include "FlowWindow.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "automation/DispatchDriver.h"
#include "automation/Runtime.h"
#include "boardwright/BoardwrightIds.h"
#include "libdb/LibrarySet.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "shell/AppPaths.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceLock.h"

namespace qv::qvflow {

namespace {

const char* commandName(Command command) {
    switch (command) {
        case Command::Forward:
            return "forward";
        case Command::LibraryParts:
            return "library-parts";
        case Command::Backward:
            return "backward";
        case Command::Compare:
            return "compare";
        default:
            return "?";
    }
}

// The target library as the library parts step compares it: a bare name is looked up in the
// layout application's library list (ignoring case) and given its folder; a name with a folder
// stands as it is. Empty when a bare name is not in the list.
std::string resolveLibrary(const std::string& given) {
    platform::PathParts parts = platform::splitPath(given);
    if (!parts.drive.empty() || !parts.dir.empty()) {
        return given;
    }
    libdb::LibrarySet set;
    int count = set.LoadLibraryList();
    for (int place = 0; place < count; ++place) {
        libdb::LibraryRecord record;
        if (set.GetLibrary(place, record) == 0 && platform::equalsIgnoreCase(record.name, given)) {
            return record.folder + record.name;
        }
    }
    return {};
}

// One run of the sheet: both tools connected as the Documents page's Connect buttons connect
// them, the command started as its button starts it, the boards that changed saved.
class SheetRun {
  public:
    SheetRun(app::CQuorvaneApp& app, workspace::Workspace& workspace, const FlowRequest& request,
             FlowIo& io)
        : app_(app), workspace_(workspace), request_(request), io_(io) {}

    int operator()() {
        FlowWindow window(request_, io_.err);
        app::SheetModel sheet(app_);
        app_.attachMainWindow(&window, &sheet);
        sheet.initialize(window);
        int status = runOnSheet(sheet, window);
        sheet.destroy();
        app_.attachMainWindow(nullptr, nullptr);
        return status;
    }

  private:
    int refused(const std::string& why) {
        io_.err << "qvflow: " << why << '\n';
        return kExitRefused;
    }

    int runOnSheet(app::SheetModel& sheet, FlowWindow& window) {
        app::ConnectPageModel& page = sheet.documents();
        if (request_.configuration) {
            page.configuration = *request_.configuration;
        }
        if (request_.library) {
            std::string library = resolveLibrary(*request_.library);
            if (library.empty()) {
                return refused("no library " + *request_.library +
                               " in the layout application's library list");
            }
            if (!app_.setLibraryName(library)) {
                return refused("the library name " + library + " is too long");
            }
        }
        if (request_.overwriteFlag) {
            app_.libraryPartOverwriteMode = *request_.overwriteFlag;
        }
        if (page.configurationCheck() == 0) {
            return refused("the command needs a forward/backward configuration file (--config)");
        }

        // The layout application first, as the sheet's start-up connects them. An empty
        // layout box takes the board the application has open.
        page.layout.text = request_.board.value_or("");
        page.onLayoutConnect();
        if (!app_.layoutConnected()) {
            return refused(request_.board
                               ? "cannot connect the layout application with " + *request_.board
                               : "cannot connect the layout application (has the "
                                 "workspace a board? else give --board)");
        }
        page.onSchematicConnect();
        if (app_.schematic().connected != 1) {
            return refused("cannot connect the schematic editor (has the workspace a design?)");
        }
        page.updateCommandButtons();

        if (int status = checkOffered(page); status != kExitDone) {
            return status;
        }

        int result = 0;
        switch (request_.command) {
            case Command::Forward:
            case Command::LibraryParts:
                result = page.onForward();
                break;
            case Command::Backward:
                result = page.onBackward();
                break;
            case Command::Compare:
                result = page.onCompare();
                break;
            default:
                break;
        }
        if (!window.refusal().empty()) {
            return refused(window.refusal());
        }
        int status = result == 1 ? kExitDone : kExitFailed;
        if (!saveChangedBoards()) {
            status = kExitFailed;
        }
        // A script tells designs that match from designs that differ by the status alone.
        const bool differ = request_.command == Command::Compare && status == kExitDone &&
                            page.compareFoundDifferences;
        if (request_.saveSettings) {
            // Written here rather than at the end of start-up, so that a refused run leaves
            // the file alone; the configuration box has a key of its own, which Browse writes.
            app_.SaveSettings();
            if (request_.configuration) {
                platform::Profile(shell::settingsFilePath())
                    .write("Documents", "Fwd_Bck_Configuration_Document",
                           shell::SettingsPathToStored(*request_.configuration));
            }
        }
        io_.err << "qvflow: " << commandName(request_.command)
                << (status == kExitDone ? " done" : " failed");
        if (request_.command == Command::Compare && status == kExitDone) {
            io_.err << (differ ? ": the designs differ" : ": no differences");
        }
        io_.err << '\n';
        return differ ? kExitDiffer : status;
    }

    // The command's button is enabled on the Documents page, or why not.
    int checkOffered(const app::ConnectPageModel& page) {
        switch (request_.command) {
            case Command::Forward:
            case Command::LibraryParts:
                if (!page.forwardEnabled) {
                    return refused(
                        "forward annotation needs a target library (--library, or "
                        "the Library page's setting)");
                }
                break;
            case Command::Compare:
                if (!page.compareEnabled) {
                    return refused(
                        "comparing needs a target library (--library, or the "
                        "Library page's setting)");
                }
                break;
            case Command::Backward:
                if (!page.backwardEnabled) {
                    return refused(app_.libraryName().empty()
                                       ? "backward annotation needs a target library (--library, "
                                         "or the Library page's setting)"
                                       : "backward annotation needs the cross reference of a "
                                         "forward annotation or comparison first");
                }
                break;
            default:
                break;
        }
        return kExitDone;
    }

    // Every open board that changed is written to its file, so that the workspace holds what
    // the command did.
    bool saveChangedBoards() {
        if (workspace_.hosting() == workspace::Hosting::Bus) {
            return saveChangedBoardOnBus();
        }
        boardwright::Application* application = workspace_.layoutHost().running();
        if (!application) {
            return true;
        }
        bool saved = true;
        for (const std::shared_ptr<boardwright::Document>& document : application->documents()) {
            if (!document->modified) {
                continue;
            }
            if (document->path.empty()) {
                io_.err << "qvflow: an untitled board changed and cannot be saved\n";
                saved = false;
            } else if (!application->save(*document)) {
                // The application's reason names the file already when it is about the file
                // (one the user protected, a folder it cannot write).
                const std::string& why = application->lastError;
                io_.err << "qvflow: cannot save the board "
                        << (why.starts_with(document->path) ? why : document->path + ": " + why)
                        << '\n';
                saved = false;
            } else {
                io_.err << "qvflow: saved " << document->path << '\n';
            }
        }
        return saved;
    }

    // The layout application in a process of its own: its active board, through automation.
    bool saveChangedBoardOnBus() {
        namespace bw = boardwright;
        using automation::getProperty;
        try {
            automation::Ptr<automation::Dispatch> application = automation::activeObjectTable()
                                                                    .getActiveObject(bw::kClassId)
                                                                    .query<automation::Dispatch>();
            if (!application) {
                return true;
            }
            automation::Ptr<automation::Dispatch> document =
                getProperty(application, bw::app::kActiveDocument).asObject();
            if (!document || getProperty(document, bw::document::kSaved).asBool()) {
                return true;
            }
            std::string path = getProperty(document, bw::document::kPath).asString();
            if (path.empty()) {
                io_.err << "qvflow: an untitled board changed and cannot be saved\n";
                return false;
            }
            automation::callMethod(document, bw::document::kSave);
            if (!getProperty(document, bw::document::kSaved).asBool()) {
                std::string why = getProperty(application, bw::app::kLastError).asString();
                io_.err << "qvflow: cannot save the board "
                        << (why.starts_with(path) ? why : path + ": " + why) << '\n';
                return false;
            }
            io_.err << "qvflow: saved " << path << '\n';
            return true;
        } catch (const automation::AutomationError& e) {
            io_.err << "qvflow: cannot save the changed board: " << e.description() << '\n';
            return false;
        }
    }

    app::CQuorvaneApp& app_;
    workspace::Workspace& workspace_;
    const FlowRequest& request_;
    FlowIo& io_;
};

// Paths of the command line are taken from the current folder, which the workflows change
// while the netlisters run.
bool absoluteFile(std::optional<std::string>& path, const char* what, bool mustExist, FlowIo& io) {
    if (!path) {
        return true;
    }
    if (path->empty()) {
        io.err << "qvflow: " << what << " needs a file\n";
        return false;
    }
    *path = platform::absolutePath(*path);
    if (!mustExist) {
        return true;
    }
    std::string why = platform::readProblem(*path);
    if (why.empty() && !platform::fileExists(*path)) {
        why = "not a file";
    }
    if (!why.empty()) {
        io.err << "qvflow: " << what << " " << *path << ": " << why << '\n';
        return false;
    }
    return true;
}

// Takes the workspace's lock, waiting as long as --wait says. False when it is not had (the
// reason told).
bool lockWorkspace(workspace::WorkspaceLock& lock, const FlowRequest& request, FlowIo& io) {
    // A wait of more than a year is as good as waiting for ever.
    const double seconds = std::min(request.waitSeconds, 366.0 * 24 * 3600);
    const auto wait = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    std::string error;
    auto waiting = [&io](const std::string& text) {
        io.err << "qvflow: " << text << "; waiting for it\n";
    };
    if (lock.acquire(request.workspace, wait, &error, waiting)) {
        return true;
    }
    io.err << "qvflow: " << error;
    if (lock.wasInUse()) {
        if (request.waitSeconds > 0) {
            io.err << " (waited " << request.waitSeconds << " s)";
        } else {
            io.err << "; --wait SECONDS waits for it";
        }
    }
    io.err << '\n';
    return false;
}

// What a refused run takes back: the registry file as it was (or none), and a board file the
// run made.
class RefusalUndo {
  public:
    RefusalUndo(std::string registry, const std::optional<std::string>& board)
        : registry_(std::move(registry)) {
        if (std::string text; platform::readFile(registry_, text)) {
            registryText_ = std::move(text);
        }
        if (board && !platform::fileExists(*board)) {
            newBoard_ = *board;
        }
    }

    void restore() const {
        if (registryText_) {
            platform::writeFile(registry_, *registryText_);
        } else {
            platform::deleteFile(registry_);
        }
        if (newBoard_) {
            platform::deleteFile(*newBoard_);
        }
    }

  private:
    std::string registry_;
    std::optional<std::string> registryText_;
    std::optional<std::string> newBoard_;
};

}  // namespace

int runWorkflowCommand(const FlowRequest& given, FlowIo& io) {
    FlowRequest request = given;
    // A target library given with its folder is compared with the library list's folders,
    // which are absolute once read.
    if (request.library && !platform::splitPath(*request.library).dir.empty()) {
        request.library =
            platform::resolveStoredPath(platform::currentDirectory(), *request.library);
    }
    if (!absoluteFile(request.configuration, "--config", true, io) ||
        !absoluteFile(request.ecoFile, "--eco-file", true, io) ||
        !absoluteFile(request.board, "--board", false, io)) {
        return kExitRefused;
    }

    // One program at a time on a workspace: the tools it hosts, its registry and its files
    // are this run's until it ends.
    workspace::WorkspaceLock lock;
    if (!lockWorkspace(lock, request, io)) {
        return kExitRefused;
    }

    // A refused command leaves the workspace as it was: opening it writes the tools' registry
    // entries, and connecting the layout application with a board that does not exist yet
    // writes that board.
    RefusalUndo undo(workspace::WorkspacePaths(request.workspace).registry, request.board);

    workspace::Workspace workspace;
    std::string error;
    if (!workspace.open(request.workspace, &error,
                        request.inProcess ? workspace::Hosting::InProcess : workspace::Hosting::Bus,
                        false)) {
        io.err << "qvflow: " << error << '\n';
        return kExitRefused;
    }
    if (!workspace.mendedPaths().empty()) {
        io.err << "qvflow: " << workspace.mendedPaths() << '\n';
    }

    // Giving the ECO file to use says yes to the question whether to use one.
    Answer answer = request.answer.value_or(request.ecoFile ? Answer::Yes : Answer::No);
    FlowDesktop desktop(io.err, answer, request.ecoFile);
    shell::Desktop* previousDesktop = shell::setCurrentDesktop(&desktop);
    int status = kExitRefused;
    app::StartupResult started;
    {
        app::CQuorvaneApp app;
        PrintingFileViewer viewer(io.out);
        shell::FileViewer* previousViewer = shell::setFileViewer(&viewer);
        app::StartupOptions options;
        options.settingsFile = workspace.paths().settings;
        options.saveSettings = false;  // --save-settings: once the command ran (SheetRun)
        options.runMainWindow = [&] { status = SheetRun(app, workspace, request, io)(); };
        started = app.InitInstance(options);
        app.ExitInstance();
        shell::setFileViewer(previousViewer);
    }
    shell::setCurrentDesktop(previousDesktop);
    // The tools this run started end with it, their boards saved above; tools that were
    // running before it go on.
    workspace.stopStartedTools();
    workspace.close();
    if (started != app::StartupResult::Completed) {
        io.err << "qvflow: the program cannot start on this workspace\n";
        status = kExitRefused;
    }
    if (status == kExitRefused) {
        undo.restore();
    }
    return status;
}

}  // namespace qv::qvflow
