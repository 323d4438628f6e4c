// The program's windows on a large design: Forward to PCB pressed on the Documents page with
// both simulated tools' windows open, timed until the layout application's window shows the
// board, then every component selected in that window, timed until both tools' windows and
// both lists of the Selection Actions page show the selection; against `qvflow forward` of the
// same design (the same forward annotation without windows) in the same run.
//
//   bench_windows [--components N[,N...]] [--part-types N] [--runs N] [--keep] [--pictures DIR]
//
// Each design (by default 2,000 and 20,000 components, 200 part types, four sheets, made by
// bench/forward's generator) gets a workspace of its own (`qvflow init`, not timed). The peer
// is `qvflow --in-process forward --create --library-parts` as a whole process on a fresh
// workspace (the tools inside it, as in the windows' run), the median of --runs runs (3) after
// one not counted. The windows run in a process of their own
// (this program again, on the offscreen platform unless a display is set), so that its peak
// memory is its own: it opens the workspace with the tools in it, as `quorvane --in-process`
// does, shows the main window and both tools' windows, and presses Forward to PCB with Create
// PCB and Library Parts checked in its options dialog (the same options as the peer's). While
// it runs, a timer that should fire every 5 ms records the longest time the event loop did not
// come round, which is the longest time no window could repaint. --pictures DIR saves a
// picture of each window once the board shows and once the selection shows.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DesignGenerator.h"
#include "ProcessMeasures.h"
#include "app/AnnotationDialogs.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "gui/CQuorvaneDlg.h"
#include "gui/PropertyPage.h"
#include "gui/QtDesktop.h"
#include "gui/QtEnvironment.h"
#include "shell/Desktop.h"
#include "windows/LayoutToolWindow.h"
#include "windows/SchematicToolWindow.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspaceLock.h"


namespace fs = std::filesystem;

namespace {

using qv::bench::median;
using qv::bench::peakKiB;
using qv::bench::Timed;
using qv::bench::timedRun;

using Clock = std::chrono::steady_clock;


// --- The windows' run (a process of its own).

// The main window, whose Forward Annotation options dialog is answered as a person would
// answer it: Create PCB, Library Parts checked (the netlist as the settings have it), OK.
class BenchWindow : public qv::gui::CQuorvaneDlg {
  public:
    using CQuorvaneDlg::CQuorvaneDlg;
    bool runForwardDialog(qv::app::ForwardDialogModel& model) override {
        model.createPcb = true;
        model.updateEnabling();
        model.passLibraryParts = true;
        model.updateEnabling();
        return model.okEnabled && model.ok();
    }
};

// The longest time between two turns of the event loop, measured by a timer due every 5 ms.
class LoopWatch {
  public:
    LoopWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
        timer_.start(5);
        since_.start();
    }
    void reset() {
        longest_ = 0;
        since_.restart();
    }
    void turn() { longest_ = std::max(longest_, since_.restart()); }
    double longestSeconds() {
        turn();
        return longest_ / 1000.0;
    }

  private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// The processor time this process has taken so far.
double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lets the event loop run until `done` holds, or `limit` seconds have gone; whether it held.
bool runUntil(const std::function<bool()>& done, double limit) {
    auto start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > limit) {
            return false;
        }
        // Sleeps until something happens: the watch's timer wakes it every 5 ms at the latest.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int selectedRowCount(const QTreeView* table) {
    int rows = 0;
    for (const QItemSelectionRange& range : table->selectionModel()->selection()) {
        rows += range.bottom() - range.top() + 1;
    }
    return rows;
}

int windowRun(int argc, char** argv, const std::string& workspaceFolder, int components,
              int instances, const std::string& results, const std::string& pictures) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    std::ofstream out(results);
    auto say = [&out](const std::string& key, double value) {
        out << key << ' ' << value << '\n';
        out.flush();
    };
    std::string error;
    qv::workspace::WorkspaceLock lock;
    qv::workspace::Workspace workspace;
    if (!lock.acquire(workspaceFolder, {}, &error) ||
        !workspace.open(workspaceFolder, &error, qv::workspace::Hosting::InProcess, true)) {
        std::cerr << "bench_windows: " << error << "\n";
        return 1;
    }
    qv::gui::PrepareRuntimeFolder();
    qv::gui::IgnoreSizeHintWarnings();
    QApplication qt(argc, argv);
    qv::gui::QtDesktop desktop;
    desktop.setUnattended([](QWidget*, const QString&) {});
    qv::shell::setCurrentDesktop(&desktop);
    qv::simwindows::SchematicToolWindow schematicWindow(workspace.schematicHost());
    qv::simwindows::LayoutToolWindow layoutWindow(workspace.layoutHost());
    auto* boardTable = layoutWindow.findChild<QTreeView*>(QStringLiteral("components"));
    auto* sheetTable = schematicWindow.findChild<QTreeView*>(QStringLiteral("components"));
    // Pictures of the windows as they stand (with --pictures), to look at as a user would.
    auto picture = [&](const std::vector<QWidget*>& windows, const char* step) {
        if (pictures.empty()) {
            return;
        }
        for (QWidget* shown : windows) {
            shown->grab().save(QString::fromStdString(pictures + "/" + std::to_string(components) +
                                                      "-" + step + "-") +
                               shown->objectName() + QStringLiteral(".png"));
        }
    };

    int status = 1;
    qv::app::CQuorvaneApp app;
    qv::app::StartupOptions options;
    options.settingsFile = workspace.paths().settings;
    options.runMainWindow = [&] {
        qv::app::SheetModel sheet(app);
        BenchWindow window(app, sheet);
        desktop.setMainWindow(&window);
        app.attachMainWindow(&window, &sheet);
        schematicWindow.show();
        layoutWindow.show();
        window.setWindowModality(Qt::WindowModal);
        window.initialize();
        window.show();
        LoopWatch watch;
        runUntil([] { return false; }, 0.2);

        // Forward to PCB, until the layout application's window shows the whole board.
        // The schematic editor connected first, from the Documents page, as a person would.
        QWidget* documents = window.page(qv::app::Page::Documents);
        if (auto* connect =
                documents->findChild<QPushButton*>(QStringLiteral("schematicConnect"))) {
            connect->click();
        }
        runUntil([] { return false; }, 0.2);
        auto* forward = documents->findChild<QPushButton*>(QStringLiteral("forwardToPcb"));
        if (!forward || !forward->isEnabled()) {
            std::cerr << "bench_windows: Forward to PCB is not offered\n";
            return;
        }
        watch.reset();
        auto start = Clock::now();
        forward->click();
        const double pressed = secondsSince(start);
        if (!runUntil([&] { return boardTable->model()->rowCount() == components; }, 1200)) {
            std::cerr << "bench_windows: the board window did not show " << components
                      << " components\n";
            return;
        }
        layoutWindow.repaint();
        schematicWindow.repaint();
        window.repaint();
        say("forward", secondsSince(start));
        say("forward-click", pressed);
        say("forward-gap", watch.longestSeconds());
        say("forward-peak", peakKiB(::getpid()));
        picture({&layoutWindow, &schematicWindow}, "forward");
        // Idle: how often the windows read their tools while nothing happens.
        const int before = layoutWindow.refreshes() + schematicWindow.refreshes();
        const double cpuBefore = processorSeconds();
        runUntil([] { return false; }, 1.0);
        say("idle-refreshes", layoutWindow.refreshes() + schematicWindow.refreshes() - before);
        say("idle-cpu", processorSeconds() - cpuBefore);

        // Every component selected in the layout application's window (as Ctrl+A there
        // does), with the Selection Actions page shown, until all four show the selection.
        QWidget* actions = window.page(qv::app::Page::SelectionActions);
        if (window.tabs()->indexOf(actions) < 0) {
            std::cerr << "bench_windows: the Selection Actions page is not shown\n";
            return;
        }
        window.tabs()->setCurrentWidget(actions);
        runUntil([] { return false; }, 0.2);
        auto* viewDrawList = actions->findChild<QListWidget*>(QStringLiteral("viewDrawSelections"));
        auto* boardwrightList =
            actions->findChild<QListWidget*>(QStringLiteral("boardwrightSelections"));
        auto listed = [](const QListWidget* list) {
            int count = 0;
            for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
                count += range.bottom() - range.top() + 1;
            }
            return std::max(count, list->count());
        };
        watch.reset();
        start = Clock::now();
        boardTable->selectAll();
        const double selecting = secondsSince(start);
        const bool shown = runUntil(
            [&] {
                return selectedRowCount(boardTable) == components &&
                       sheetTable->model()->rowCount() > 0 &&
                       selectedRowCount(sheetTable) == sheetTable->model()->rowCount() &&
                       listed(boardwrightList) >= components && listed(viewDrawList) >= instances;
            },
            1800);
        layoutWindow.repaint();
        schematicWindow.repaint();
        window.repaint();
        say("select", secondsSince(start));
        say("select-call", selecting);
        say("select-gap", watch.longestSeconds());
        say("select-shown", shown ? 1 : 0);
        say("select-board-rows", selectedRowCount(boardTable));
        say("select-sheet-rows", selectedRowCount(sheetTable));
        say("select-sheet-of", sheetTable->model()->rowCount());
        say("select-layout-list", boardwrightList->count());
        say("select-schematic-list", viewDrawList->count());
        say("select-peak", peakKiB(::getpid()));
        picture({&layoutWindow, &schematicWindow, &window}, "select");
        status = shown ? 0 : 1;
        window.done(QDialog::Rejected);
        app.attachMainWindow(nullptr, nullptr);
        desktop.setMainWindow(nullptr);
    };
    app.InitInstance(options);
    app.ExitInstance();
    qv::shell::setCurrentDesktop(nullptr);
    return status;
}

// --- The comparison (the parent process).

std::map<std::string, double> readResults(const std::string& path) {
    std::map<std::string, double> values;
    std::ifstream in(path);
    std::string key;
    double value = 0;
    while (in >> key >> value) {
        values[key] = value;
    }
    return values;
}

std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        out.push_back(std::atoi(part.c_str()));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--window-run") {
        if (argc < 7) {
            return 2;
        }
        return windowRun(1, argv, argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5],
                         argv[6]);
    }
    std::vector<int> sizes = {2000, 20000};
    int partTypes = 200;
    int runs = 3;
    bool keep = false;
    std::string pictures;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--components" && i + 1 < argc) {
            sizes = numbers(argv[++i]);
        } else if (a == "--part-types" && i + 1 < argc) {
            partTypes = std::atoi(argv[++i]);
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--keep") {
            keep = true;
        } else if (a == "--pictures" && i + 1 < argc) {
            pictures = fs::absolute(argv[++i]).string();
            fs::create_directories(pictures);
        } else {
            std::cerr << "usage: bench_windows [--components N[,N...]] [--part-types N] "
                         "[--runs N] [--keep] [--pictures DIR]\n";
            return 2;
        }
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string qvflow = (self.parent_path() / "qvflow").string();
    std::string pattern = (fs::temp_directory_path() / "qvbench-windows-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "bench_windows: cannot make a scratch folder\n";
        return 2;
    }
    const std::string dir = pattern;
    const std::string log = dir + "/log";
    int failures = 0;
    for (int components : sizes) {
        qv::bench::DesignShape shape;
        shape.components = components;
        shape.partTypes = std::min(partTypes, components);
        const std::string base = dir + "/" + std::to_string(components);
        qv::bench::GeneratedDesign made;
        if (!qv::bench::writeProject(base + "/project", "bench", shape, made)) {
            std::cerr << "bench_windows: cannot write the project\n";
            return 2;
        }
        // The peer: qvflow forward on a fresh workspace each run, the first not counted.
        std::vector<double> walls;
        long peerPeak = 0;
        for (int r = 0; r < runs + 1; ++r) {
            const std::string ws = base + "/peer" + std::to_string(r);
            if (timedRun({qvflow, "--workspace", ws, "init", "--project", base + "/project"}, log)
                    .exitCode != 0) {
                std::cerr << "bench_windows: qvflow init failed; see " << log << "\n";
                return 1;
            }
            Timed t = timedRun({qvflow, "--workspace", ws, "--in-process", "forward", "--create",
                           "--library-parts"},
                          log);
            if (t.exitCode != 0) {
                std::cerr << "bench_windows: qvflow forward failed; see " << log << "\n";
                return 1;
            }
            if (r > 0) {
                walls.push_back(t.wall);
                peerPeak = std::max(peerPeak, t.peakKiB);
            }
        }
        // The windows, in a process of their own.
        const std::string ws = base + "/windows";
        if (timedRun({qvflow, "--workspace", ws, "init", "--project", base + "/project"}, log)
                .exitCode != 0) {
            std::cerr << "bench_windows: qvflow init failed; see " << log << "\n";
            return 1;
        }
        const std::string results = base + "/windows.txt";
        Timed windows = timedRun({self.string(), "--window-run", ws, std::to_string(components),
                             std::to_string(made.instances), results, pictures},
                            log);
        std::map<std::string, double> r = readResults(results);
        const double peer = median(walls);
        std::printf("design %d components (%d instances) on %d sheets, %d part types\n", components,
                    made.instances, shape.sheets, shape.partTypes);
        std::printf("  qvflow forward (peer)         median %.3f s of %d, peak %.1f MiB\n", peer,
                    runs, peerPeak / 1024.0);
        if (r.count("forward")) {
            std::printf(
                "  Forward to PCB in the window  %.3f s until the board shows (%.2f x the peer; "
                "target at most 2), the button's handler %.3f s, longest without a repaint "
                "%.3f s, peak %.1f MiB\n",
                r["forward"], r["forward"] / peer, r["forward-click"], r["forward-gap"],
                r["forward-peak"] / 1024.0);
            std::printf(
                "  idle for 1 s after it         %d reads of the tools by their windows, %.3f s "
                "of processor time (the benchmark's own 5 ms timer included)\n",
                static_cast<int>(r["idle-refreshes"]), r["idle-cpu"]);
        }
        if (r.count("select")) {
            std::printf(
                "  select all in the board window %.3f s until both windows and both lists show "
                "it%s (target 2 s), the selection's handler %.3f s, longest without a repaint "
                "%.3f s, peak %.1f MiB\n",
                r["select"], r["select-shown"] > 0 ? "" : " (NOT all shown)", r["select-call"],
                r["select-gap"], r["select-peak"] / 1024.0);
            std::printf(
                "    shown: board window %d selected of %d, schematic window %d selected of %d "
                "on its sheet, lists %d layout lines and %d schematic lines of %d\n",
                static_cast<int>(r["select-board-rows"]), components,
                static_cast<int>(r["select-sheet-rows"]), static_cast<int>(r["select-sheet-of"]),
                static_cast<int>(r["select-layout-list"]),
                static_cast<int>(r["select-schematic-list"]), made.instances);
        }
        std::printf("  windows' process              exit %d, peak %.1f MiB\n", windows.exitCode,
                    windows.peakKiB / 1024.0);
        std::fflush(stdout);
        failures += windows.exitCode != 0 ? 1 : 0;
    }
    if (keep) {
        std::printf("kept %s\n", dir.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return failures == 0 ? 0 : 1;
}
