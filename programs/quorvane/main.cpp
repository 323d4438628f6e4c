// The Quorvane program: the main sheet in a window of its own. Start-up (settings, the layout
// configuration file, the message catalogue) runs first; the sheet then shows until the user
// closes it, and the settings are saved.
//
// With --workspace DIR it keeps everything inside the folder (the registry, the Windows
// directory, the settings file and the temporary folder) and reaches the simulated tools of the
// workspace as programs of their own on the session bus, found running or started; the bus is
// served from Qt's loop, so that the tools' events reach the sheet while it waits for the user.
// With --in-process (and always with --screenshots, which pictures the tools' windows) it hosts
// the tools in this process instead and opens a window for each beside the sheet; when the
// sheet closes, those tools end with the program, each asking first whether to save what
// changed in it. It holds the workspace's lock while it runs: a workspace another program has
// is refused (exit status 2).
//
// With --screenshots DIR nothing waits for a person: once the sheet is up, a picture of each
// of its pages and of each tool window is saved in DIR (printed one a line: the path, two
// blanks, and what the picture shows), every message shown meanwhile is pictured and answered
// with its default button, each file the program would open in the editor is named on
// standard error ("shown: PATH"), and the sheet is closed as the Close button would. Without a
// display this runs on the offscreen platform.
// --tour, with it, also runs every command in turn and pictures what each shows (the manual's
// pictures are made so).

#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Tour.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "automation_bus/Bus.h"
#include "gui/Appearance.h"
#include "gui/CQuorvaneDlg.h"
#include "gui/QtDesktop.h"
#include "gui/QtEnvironment.h"
#include "gui/Screenshots.h"
#include "shell/FileViewer.h"
#include "windows/BusPump.h"
#include "windows/LayoutToolWindow.h"
#include "windows/SchematicToolWindow.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceLock.h"

namespace {

using qv::gui::ScreenshotTaker;

// Takes "--NAME DIR" (or "--NAME=DIR") out of the arguments. False when the option is given
// without a folder.
bool takeFolderOption(std::vector<std::string>& arguments, const std::string& name,
                      std::optional<std::string>& folder) {
    const std::string option = "--" + name;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == option) {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                return false;
            }
            folder = arguments[i + 1];
            arguments.erase(arguments.begin() + i, arguments.begin() + i + 2);
            return true;
        }
        if (argument.rfind(option + "=", 0) == 0) {
            folder = argument.substr(option.size() + 1);
            arguments.erase(arguments.begin() + i);
            return !folder->empty();
        }
    }
    return true;
}

// Takes a switch out of the arguments; true when it was there.
bool takeSwitch(std::vector<std::string>& arguments, const std::string& name) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == name) {
            arguments.erase(arguments.begin() + i);
            return true;
        }
    }
    return false;
}

// Unattended, a file the program would show is named on standard error instead: nobody is
// there to read it, and no editor is started.
class NamingFileViewer : public qv::shell::FileViewer {
  public:
    void show(const std::string& path) override {
        std::fprintf(stderr, "shown: %s\n", path.c_str());
    }
};

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The tools' windows side by side at the top left of the screen, the sheet to their right
// (where it stays unless it remembers a place of its own).
void arrange(const std::vector<QWidget*>& tools, QWidget* sheet) {
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    int x = screen.left() + 10;
    for (QWidget* tool : tools) {
        tool->move(x, screen.top() + 10);
        x += tool->frameGeometry().width() + 10;
    }
    sheet->move(x, screen.top() + 10);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (qv::app::AsksForUsage(arguments)) {
        std::fputs(qv::app::QuorvaneUsage().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::optional<std::string> workspaceFolder;
    std::optional<std::string> screenshotFolder;
    if (!takeFolderOption(arguments, "workspace", workspaceFolder)) {
        std::fputs("quorvane: --workspace needs a folder (see quorvane --help)\n", stderr);
        return 2;
    }
    if (!takeFolderOption(arguments, "screenshots", screenshotFolder)) {
        std::fputs("quorvane: --screenshots needs a folder (see quorvane --help)\n", stderr);
        return 2;
    }
    // The walk through every command, pictured, for the manual.
    const bool tour = takeSwitch(arguments, "--tour");
    const bool inProcess = takeSwitch(arguments, "--in-process");
    if (inProcess && !workspaceFolder) {
        std::fputs("quorvane: --in-process goes with --workspace (see quorvane --help)\n", stderr);
        return 2;
    }
    // The unattended pictures show the tools' windows, which only a tool hosted here has.
    const qv::workspace::Hosting hosting = inProcess || screenshotFolder
                                               ? qv::workspace::Hosting::InProcess
                                               : qv::workspace::Hosting::Bus;
    if (tour && !screenshotFolder) {
        std::fputs("quorvane: --tour goes with --screenshots (see quorvane --help)\n", stderr);
        return 2;
    }
    if (!hasDisplay() && !std::getenv("QT_QPA_PLATFORM")) {
        if (!screenshotFolder) {
            std::fputs(
                "quorvane: no display to show the window on ($DISPLAY is empty); "
                "--screenshots DIR runs unattended without one (see quorvane --help)\n",
                stderr);
            return 2;
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    // The lock outlives the workspace: it is released only once the workspace is closed.
    qv::workspace::WorkspaceLock workspaceLock;
    qv::workspace::Workspace workspace;
    qv::app::StartupOptions options;
    if (workspaceFolder) {
        std::string error;
        if (!workspaceLock.acquire(*workspaceFolder, {}, &error) ||
            !workspace.open(*workspaceFolder, &error, hosting, true)) {
            std::fprintf(stderr, "quorvane: %s\n", error.c_str());
            return 2;
        }
        if (!workspace.mendedPaths().empty()) {
            std::fprintf(stderr, "quorvane: %s\n", workspace.mendedPaths().c_str());
        }
        options.settingsFile = workspace.paths().settings;
    }

    qv::gui::PrepareRuntimeFolder();
    qv::gui::IgnoreSizeHintWarnings();
    QApplication qtApplication(argc, argv);
    qv::gui::SetUpAppearance(qtApplication);
    std::unique_ptr<ScreenshotTaker> taker;
    qv::gui::QtDesktop desktop;
    if (screenshotFolder) {
        taker =
            std::make_unique<ScreenshotTaker>(QString::fromLocal8Bit(screenshotFolder->c_str()));
        if (!taker->prepare()) {
            std::fprintf(stderr, "quorvane: cannot make the folder %s\n",
                         screenshotFolder->c_str());
            return 2;
        }
        taker->setStep(QString(), QStringLiteral("at start"));
        desktop.setUnattended(
            [&taker](QWidget* window, const QString& what) { taker->take(window, what); });
    }
    qv::shell::setCurrentDesktop(&desktop);

    // Tools of their own call in (events) whenever they like: the bus is served from Qt's loop.
    std::unique_ptr<qv::simwindows::BusPump> busPump;
    if (workspace.isOpen() && workspace.hosting() == qv::workspace::Hosting::Bus) {
        busPump = std::make_unique<qv::simwindows::BusPump>(*qv::automation_bus::Bus::session());
    }
    // The tools' windows, while this program hosts the tools.
    std::vector<std::unique_ptr<qv::simwindows::ToolWindow>> toolWindows;
    if (workspace.isOpen() && workspace.hosting() == qv::workspace::Hosting::InProcess) {
        toolWindows.push_back(
            std::make_unique<qv::simwindows::SchematicToolWindow>(workspace.schematicHost()));
        toolWindows.push_back(
            std::make_unique<qv::simwindows::LayoutToolWindow>(workspace.layoutHost()));
    }

    qv::app::CQuorvaneApp app;
    NamingFileViewer namingViewer;
    if (taker) {
        qv::shell::setFileViewer(&namingViewer);
    }
    options.arguments = std::move(arguments);
    options.runMainWindow = [&] {
        qv::app::SheetModel sheet(app);
        qv::gui::CQuorvaneDlg window(app, sheet);
        desktop.setMainWindow(&window);
        if (taker) {
            window.setUnattended(
                [&taker](QWidget* shown, const QString& what) { taker->take(shown, what); });
        }
        app.attachMainWindow(&window, &sheet);
        std::vector<QWidget*> tools;
        std::vector<qv::simwindows::ToolWindow*> toolPointers;
        for (auto& tool : toolWindows) {
            tool->show();
            tools.push_back(tool.get());
            toolPointers.push_back(tool.get());
        }
        arrange(tools, &window);
        // The window is modal to itself alone: the tools' windows stay usable beside it, as
        // the tools' own would.
        window.setWindowModality(Qt::WindowModal);
        window.initialize();
        if (taker) {
            window.show();
            qv::gui::TakePictures(*taker, window, toolPointers);
            taker->takeScreen(QStringLiteral("screen"),
                              QStringLiteral("the whole screen: the windows side by side"));
            if (tour) {
                qv::gui::RunTour(*taker, window, toolPointers);
            }
            window.done(QDialog::Rejected);
        } else {
            window.exec();
        }
        app.attachMainWindow(nullptr, nullptr);
        desktop.setMainWindow(nullptr);
    };
    qv::app::StartupResult result = app.InitInstance(options);
    app.ExitInstance();
    // The tools end with the program: each asks, as its own program would, whether to save
    // what changed in it (unattended, the default answer saves).
    if (workspace.isOpen()) {
        workspace.askToSaveChanges();
    }
    toolWindows.clear();
    qv::shell::setCurrentDesktop(nullptr);
    if (taker) {
        qv::shell::setFileViewer(nullptr);
    }

    if (taker) {
        for (const qv::gui::Picture& picture : taker->taken()) {
            std::printf("%s  %s\n", picture.path.toLocal8Bit().constData(),
                        picture.caption.toLocal8Bit().constData());
        }
        std::fflush(stdout);
    }
    return result == qv::app::StartupResult::Completed ? 0 : 1;
}
