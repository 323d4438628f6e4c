/*
 * Carries a simulated tool's program from its command line to its exit status. A main parses its
 * options, enters the workspace and hands runTool a ToolRun, whose callbacks stand for the
 * particular tool. runTool publishes the tool and serves the bus in one of two loops, a plain wait
 * or Qt's event loop. Both watch for the same endings: a signal, the tool having ended, or the bus
 * connection lost. Whichever comes first, a tool still running is ended and then withdrawn from
 * the bus.
 */
#include "ToolProgram.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/QtEnvironment.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "windows/BusPump.h"

namespace qv::toolprogram {
namespace {

// Written by the signal handler and polled by both loops in runTool. A handler may do very little,
// so it sets this flag and the shutdown itself runs in normal code.
volatile std::sig_atomic_t endRequested = 0;

void onEndSignal(int) {
    endRequested = 1;
}

// A variable that is set but empty counts as unset. QT_QPA_PLATFORM counts too, because it can
// name a platform, such as offscreen, that needs no display server.
bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return (x && *x) || (wayland && *wayland) || (platform && *platform);
}

}  // namespace

bool parseToolOptions(int argc, char** argv, const char* program, ToolOptions& options) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // As the last argument, --workspace has no value to take; it then matches no branch and is
        // reported as unknown.
        if (a == "--workspace" && i + 1 < argc) {
            options.workspace = argv[++i];
        } else if (a.rfind("--workspace=", 0) == 0) {
            // "--workspace=" is 12 characters long, so --workspace=/tmp/w leaves /tmp/w. An empty
            // rest is refused after the loop.
            options.workspace = a.substr(12);
        } else if (a == "--no-window") {
            options.window = false;
            options.endWithStarter = true;
        } else if (a == "--service") {
            options.window = false;
        } else if (a == "--open") {
            options.open = true;
        } else if (a == "--help" || a == "-h") {
            std::printf(
                "usage: %s --workspace DIR [--no-window | --service] [--open]\n"
                "Runs the simulated tool on the workspace DIR and serves it on the session bus\n"
                "until a client asks it to quit, its window is closed, or it is ended.\n"
                "  --no-window  run without a window, and end with the program that started it\n"
                "  --service    run without a window until the bus ends (when the bus starts it)\n"
                "  --open       open the documents the workspace names\n",
                program);
            std::exit(0);
        } else {
            std::fprintf(stderr, "%s: unknown argument %s (see %s --help)\n", program, a.c_str(),
                         program);
            return false;
        }
    }
    if (options.workspace.empty()) {
        std::fprintf(stderr, "%s: --workspace DIR is needed (see %s --help)\n", program, program);
        return false;
    }
    return true;
}

automation_bus::Bus* enterWorkspace(const char* program, const workspace::WorkspacePaths& paths) {
    if (std::string problem = workspace::workspaceProblem(paths.root); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
        return nullptr;
    }
    workspace::forEachWorkspaceVariable(paths, [](const char* name, const std::string& value) {
        ::setenv(name, value.c_str(), 1);
    });
    std::string error;
    automation_bus::Bus* bus = automation_bus::Bus::session(&error);
    if (!bus) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    }
    return bus;
}

std::string ownProgramPath(const char* argv0) {
    char buf[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the length it returns.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        return std::string(buf, static_cast<size_t>(n));
    }
    return platform::absolutePath(argv0);
}

int runTool(int argc, char** argv, const ToolOptions& options, ToolRun& run) {
    std::signal(SIGTERM, onEndSignal);
    std::signal(SIGINT, onEndSignal);
    if (options.endWithStarter) {
        // Without a window the tool serves the command that started it: when that command
        // ends without ending it (killed, say), the tool ends too rather than run on unseen.
        // What it had not saved is left as the files were.
        const pid_t starter = ::getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The starter may have ended before prctl took effect, and then no death signal comes. A
        // changed parent shows it.
        if (::getppid() != starter) {
            endRequested = 1;
        }
    }
    std::string error;
    if (!run.bus->publish(run.clsid, run.application, run.toolInterface, run.properties, &error)) {
        std::fprintf(stderr, "%s: %s\n", run.program, error.c_str());
        return 2;
    }
    bool window = options.window && hasDisplay();
    if (options.window && !window) {
        std::fprintf(stderr, "%s: no display; running without a window\n", run.program);
    }
    if (!window) {
        while (!endRequested && !run.ended() && run.bus->connected()) {
            // Waits in slices, so that a signal or an ended tool is noticed even while the bus is
            // quiet.
            run.bus->runFor(std::chrono::milliseconds(200));
        }
    } else {
        gui::PrepareRuntimeFolder();
        gui::IgnoreSizeHintWarnings();
        QApplication qt(argc, argv);
        qt.setQuitOnLastWindowClosed(false);
        simwindows::BusPump pump(*run.bus);
        std::unique_ptr<QWidget> shown = run.makeWindow();
        shown->show();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const int step = shown->frameGeometry().width() + 10;
        // On a screen spanning 0 to 1919 with a frame 400 wide, the step is 410: slot 0 opens at
        // 1509 and slot 1 at 1099. The max keeps a far slot from starting left of the screen.
        shown->move(std::max(screen.left(), screen.right() - (run.slotFromRight + 1) * step),
                    screen.top() + 10);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (endRequested || run.ended() || !run.bus->connected()) {
                qt.quit();
            }
        });
        watch.start(100);
        qt.exec();
        shown.reset();
    }
    if (!run.ended()) {
        // Asked to end from outside: the clients hear it as they hear the tool being closed.
        run.endTool();
    }
    // Comes after endTool, so that the tool is still published while its clients are told of the
    // end.
    run.bus->withdraw();
    return 0;
}

}  // namespace qv::toolprogram
