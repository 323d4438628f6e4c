// Cross-probing passes of many selected components each way between the two simulated tools,
// against the floor of the same work done by direct calls: the same cross reference look-ups
// and the same selection calls on the simulated tools, without the clients, the event sinks,
// the page lists and the automation layer between them. Then the same passes with the two tools
// as programs of their own on the session bus (started as Quorvane starts them, on a workspace
// made for the design), beside the passes in one process, with the peak memory of each process.
//
//   bench_crossprobe [--components N] [--runs N] [--in-process-only]
//
// The design: N resistors R1..RN on one schematic sheet ($1I1..$1IN) and on the board, the
// cross reference naming each. A pass selects all of them in one tool as a user would; across
// processes, an outside client selects all but the last through automation with the pass held
// back, then selects the last, and the call that does so is timed: the tool's selection event
// reaches this process while that call waits, and the pass runs inside it.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessMeasures.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "automation/DispatchDriver.h"
#include "automation/Runtime.h"
#include "automation_bus/Bus.h"
#include "automation_bus/BusNames.h"
#include "boardwright/BoardwrightHost.h"
#include "boardwright/BoardwrightIds.h"
#include "crossprobe/CrossTable.h"
#include "platform/Registry.h"
#include "shell/AppPaths.h"
#include "shell/Desktop.h"
#include "viewdraw/ViewDrawHost.h"
#include "viewdraw/ViewDrawIds.h"
#include "workspace/Workspace.h"

namespace {

using qv::bench::median;
using qv::bench::peakKiB;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A window that shows every page, so that the passes fill the Selection Actions lists.
class BenchWindow : public qv::app::MainWindow {
  public:
    void modelChanged() override {}
    void activatePage(qv::app::Page) override {}
    bool pageHasWindow(qv::app::Page) const override { return true; }
    std::optional<qv::app::WindowRect> normalRect() const override { return std::nullopt; }
    void moveTo(long, long) override {}
    bool runForwardDialog(qv::app::ForwardDialogModel&) override { return false; }
    bool runBackwardDialog(qv::app::BackwardDialogModel&) override { return false; }
};

void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The design's files: the schematic project (proj/SCH/top.1, proj/top.PXR) and the board
// (boards/top.pcb) under `dir`.
void writeDesign(const std::string& dir, int n) {
    std::string sheet = "*QVSCH-SHEET* V1\nDESIGN top\nSHEET 1\n";
    std::string pxr = "Pin_Cross_Reference\n";
    std::string board =
        "*QVBOARD* V1\n*UNITS* MILS\n*PARTTYPES*\nPARTTYPE RES0805 R0805\nGATE 0\n"
        "PIN 1 0 1\nPIN 2 0 2\n*PARTS*\n";
    for (int i = 1; i <= n; ++i) {
        std::string id = "$1I" + std::to_string(i);
        std::string ref = "R" + std::to_string(i);
        sheet += "INSTANCE " + id + " " + ref + " RES0805 -\n  PIN 1 1\n  PIN 2 2\nEND\n";
        pxr += "( " + ref + "\n ( I \"" + id + "\"\n  ( 1 )\n  ( 2 )\n )\n)\n";
        board += ref + " RES0805 R0805\n";
    }
    pxr += "End_Pin_Cross_Reference\n";
    board += "*END*\n";
    write(dir + "/proj/SCH/top.1", sheet);
    write(dir + "/proj/top.PXR", pxr);
    write(dir + "/boards/top.pcb", board);
}

struct World {
    explicit World(int n) : count(n) {
        root = (fs::temp_directory_path() / ("qvbench-crossprobe-" + std::to_string(::getpid())))
                   .string();
        fs::remove_all(root);
        ::setenv("QUORVANE_REGISTRY", (root + "/registry.ini").c_str(), 1);
        ::setenv("WDIR", root.c_str(), 1);
        writeDesign(root, n);
        for (int i = 1; i <= n; ++i) {
            layoutNames.push_back("R" + std::to_string(i));
        }
        write(root + "/bw/boardwright.ini", "[directories]\nSystemDir=" + root + "/bw/\n");
        fs::copy_file(QV_BOARDWRIGHT_MDB, root + "/bw/boardwright.mdb");
        qv::platform::Registry().write(qv::viewdraw::kProjectKey, qv::viewdraw::kProjectValue,
                                       root + "/proj/");
        schematicHost.install(root + "/vd/viewdraw");
        layoutHost.install(root + "/bw/boardwright");
        editor = &schematicHost.start();
        editor->openDesign(root + "/proj", "top");
        layout = &layoutHost.start();
        layout->openBoard(root + "/boards/top.pcb");
        for (int i = 1; i <= n; ++i) {
            selectedInstances.push_back(
                {qv::viewdraw::kTypeComponent, "$1I" + std::to_string(i), "", "", 0});
        }
        table.load(root + "/proj/top.PXR");
    }
    ~World() {
        layoutHost.stop();
        schematicHost.stop();
        fs::remove_all(root);
    }

    int count;
    std::string root;
    qv::viewdraw::ViewDrawHost schematicHost;
    qv::boardwright::BoardwrightHost layoutHost;
    qv::viewdraw::Editor* editor = nullptr;
    qv::boardwright::Application* layout = nullptr;
    std::vector<qv::viewdraw::Selected> selectedInstances;
    std::vector<std::string> layoutNames;
    qv::crossprobe::CrossTable table;  // the floor's own copy
};

double secondsOf(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The passes' timings, in seconds, one per run.
struct Timings {
    std::vector<double> toLayout, toSchematic;
    std::vector<double> floorToLayout, floorToSchematic;  // in one process only
    // Across processes: one bare bus method call (Ping, no payload) per item to each tool, the
    // least a pass that makes a call an item could take.
    std::vector<double> pingSchematic, pingLayout;
};

// Quorvane's application object and its sheet with every page shown, connected to both tools
// through its Documents page.
struct Quorvane {
    explicit Quorvane(const std::string& settings, const std::string& board) : sheet(app) {
        qv::shell::setSettingsFilePath(settings);
        app.attachMainWindow(&window, &sheet);
        sheet.initialize(window);
        sheet.documents().layout.text = board;
        sheet.documents().onLayoutConnect();
        sheet.documents().onSchematicConnect();
    }
    ~Quorvane() {
        sheet.destroy();
        app.attachMainWindow(nullptr, nullptr);
    }
    bool connected() { return app.layout().connected == 1 && app.schematic().connected == 1; }

    qv::app::CQuorvaneApp app;
    BenchWindow window;
    qv::app::SheetModel sheet;
};

bool runInProcess(int components, int runs, Timings& t) {
    World world(components);
    Quorvane quorvane(world.root + "/quorvane.ini", world.root + "/boards/top.pcb");
    qv::app::CQuorvaneApp& app = quorvane.app;
    if (!quorvane.connected()) {
        std::fprintf(stderr, "bench_crossprobe: the tools did not connect\n");
        return false;
    }
    auto schematicDocument = world.editor->activeDocument();
    auto board = world.layout->activeDocument();

    for (int run = 0; run < runs; ++run) {
        // Schematic to layout: the user selects every instance.
        board->selection = {};
        auto start = Clock::now();
        world.editor->userSelect(world.selectedInstances);
        t.toLayout.push_back(secondsOf(start));
        if (static_cast<int>(board->selection.components.size()) != components) {
            std::fprintf(stderr, "bench_crossprobe: the pass selected %zu components\n",
                         board->selection.components.size());
            return false;
        }

        // The floor's selection calls still fire the tools' events; the in-progress flags make
        // the program's sinks turn them away at once.
        board->selection = {};
        app.setLayoutSelectionInProgress(1);
        start = Clock::now();
        {
            schematicDocument->views[0].selection = world.selectedInstances;
            world.layout->select(*board, qv::boardwright::kKindAll, "", false);
            for (const qv::viewdraw::Selected& s : schematicDocument->views[0].selection) {
                if (auto name = world.table.reverseLookup(s.instanceId)) {
                    world.layout->select(*board, qv::boardwright::kKindComponent, *name, true);
                }
            }
        }
        t.floorToLayout.push_back(secondsOf(start));
        app.setLayoutSelectionInProgress(0);

        // Layout to schematic: the user selects every component on the board.
        schematicDocument->views[0].selection.clear();
        board->selection = {};
        start = Clock::now();
        world.layout->userSelect(qv::boardwright::kKindComponent, world.layoutNames);
        t.toSchematic.push_back(secondsOf(start));
        if (static_cast<int>(schematicDocument->views[0].selection.size()) != components) {
            std::fprintf(stderr, "bench_crossprobe: the pass selected %zu instances\n",
                         schematicDocument->views[0].selection.size());
            return false;
        }

        schematicDocument->views[0].selection.clear();
        app.setSchematicSelectionInProgress(1);
        start = Clock::now();
        {
            board->selection.components = world.layoutNames;
            world.editor->clearSelection(*schematicDocument, 1);
            for (const std::string& name : board->selection.components) {
                if (const auto* instances =
                        world.table.lookup(name, qv::crossprobe::kSchematicComponent)) {
                    for (const auto& instance : *instances) {
                        world.editor->selectByName(*schematicDocument, 0, instance.name);
                    }
                }
            }
        }
        t.floorToSchematic.push_back(secondsOf(start));
        app.setSchematicSelectionInProgress(0);
    }
    return true;
}

// The process that owns a bus name, or -1.
pid_t ownerPid(qv::automation_bus::Bus& bus, const std::string& name) {
    try {
        qv::automation_bus::Message reply = bus.call(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "GetConnectionUnixProcessID",
            [&](sd_bus_message* m) { sd_bus_message_append(m, "s", name.c_str()); },
            "org.freedesktop.DBus");
        uint32_t pid = 0;
        if (reply && sd_bus_message_read(reply.get(), "u", &pid) >= 0) {
            return static_cast<pid_t>(pid);
        }
    } catch (...) {
        // No owner, or no answer: the peak is left unknown.
    }
    return -1;
}

struct Peaks {
    long schematicKiB = -1;
    long layoutKiB = -1;
};

// The same passes with the tools as programs of their own, on a workspace made for the design.
bool runAcrossProcesses(int components, int runs, Timings& t, Peaks& peaks) {
    using namespace qv;
    using automation::callMethod;
    using automation::Dispatch;
    using automation::getProperty;
    using automation::Ptr;
    namespace bw = boardwright;
    namespace vd = viewdraw;

    const std::string root =
        (fs::temp_directory_path() / ("qvbench-crossprobe-bus-" + std::to_string(::getpid())))
            .string();
    fs::remove_all(root);
    struct Cleanup {
        std::string root;
        ~Cleanup() { fs::remove_all(root); }
    } cleanup{root};
    writeDesign(root + "/design", components);
    const std::string folder = root + "/ws";
    std::string error;
    if (!workspace::createWorkspace(folder, {root + "/design/proj", "top", QV_BOARDWRIGHT_MDB},
                                    &error)) {
        std::fprintf(stderr, "bench_crossprobe: %s\n", error.c_str());
        return false;
    }
    // The board of the design in place of the empty one a new workspace has.
    fs::copy_file(root + "/design/boards/top.pcb", folder + "/boards/top.pcb",
                  fs::copy_options::overwrite_existing);

    workspace::Workspace ws;
    if (!ws.open(folder, &error, workspace::Hosting::Bus)) {
        std::fprintf(stderr, "bench_crossprobe: %s\n", error.c_str());
        return false;
    }
    automation_bus::Bus* bus = automation_bus::Bus::session(&error);
    bool ok = bus != nullptr;
    {
        Quorvane quorvane(ws.paths().settings, ws.paths().boards + "/top.pcb");
        app::CQuorvaneApp& app = quorvane.app;
        if (!ok || !quorvane.connected()) {
            std::fprintf(stderr, "bench_crossprobe: the tools' programs did not connect\n");
            ok = false;
        }
        try {
            // An outside client's hold on both tools: the user's hand in this benchmark.
            Ptr<Dispatch> layout =
                automation::activeObjectTable().getActiveObject(bw::kClassId).query<Dispatch>();
            Ptr<Dispatch> editor =
                automation::activeObjectTable().getActiveObject(vd::kClassId).query<Dispatch>();
            Ptr<Dispatch> board =
                ok ? getProperty(layout, bw::app::kActiveDocument).asObject() : Ptr<Dispatch>();
            Ptr<Dispatch> view =
                ok ? getProperty(editor, vd::app::kActiveView).asObject() : Ptr<Dispatch>();
            Ptr<Dispatch> sheet =
                ok ? getProperty(view, vd::view::kSheet).asObject() : Ptr<Dispatch>();
            const int32_t everyKind =
                (1 << vd::kTypeNet) | (1 << vd::kTypeComponent) | (1 << vd::kTypePin);
            auto layoutSelected = [&] {
                Ptr<Dispatch> c =
                    callMethod(board, bw::document::kSelected, bw::kKindComponent, "", true)
                        .asObject();
                return getProperty(c, bw::collection::kCount).asLong();
            };
            auto schematicSelected = [&] {
                Ptr<Dispatch> c = callMethod(view, vd::view::kSelection, everyKind, 1).asObject();
                return getProperty(c, vd::collection::kCount).asLong();
            };
            auto clearBoth = [&] {
                app.setLayoutSelectionInProgress(1);
                app.setSchematicSelectionInProgress(1);
                callMethod(board, bw::document::kSelect, bw::kKindAll, "", false);
                callMethod(sheet, vd::sheet::kClearSelection);
                app.setLayoutSelectionInProgress(0);
                app.setSchematicSelectionInProgress(0);
            };
            for (int run = 0; ok && run < runs; ++run) {
                // Schematic to layout.
                clearBoth();
                app.setSchematicSelectionInProgress(1);
                for (int i = 1; i < components; ++i) {
                    callMethod(view, vd::view::kSelectName, "$1I" + std::to_string(i), 0);
                }
                app.setSchematicSelectionInProgress(0);
                auto start = Clock::now();
                callMethod(view, vd::view::kSelectName, "$1I" + std::to_string(components), 0);
                t.toLayout.push_back(secondsOf(start));
                if (long n = layoutSelected(); n != components) {
                    std::fprintf(stderr, "bench_crossprobe: the pass selected %ld components\n", n);
                    ok = false;
                    break;
                }

                // Layout to schematic.
                clearBoth();
                app.setLayoutSelectionInProgress(1);
                for (int i = 1; i < components; ++i) {
                    callMethod(board, bw::document::kSelect, bw::kKindComponent,
                               "R" + std::to_string(i), true);
                }
                app.setLayoutSelectionInProgress(0);
                start = Clock::now();
                callMethod(board, bw::document::kSelect, bw::kKindComponent,
                           "R" + std::to_string(components), true);
                t.toSchematic.push_back(secondsOf(start));
                if (long n = schematicSelected(); n != components) {
                    std::fprintf(stderr, "bench_crossprobe: the pass selected %ld instances\n", n);
                    ok = false;
                    break;
                }
            }
        } catch (const automation::AutomationError& e) {
            std::fprintf(stderr, "bench_crossprobe: %s\n", e.description().c_str());
            ok = false;
        }
        if (ok) {
            auto pings = [&](const std::string& name) {
                auto start = Clock::now();
                for (int i = 0; i < components; ++i) {
                    bus->call(
                        name, "/", "Ping", [](sd_bus_message*) {}, "org.freedesktop.DBus.Peer");
                }
                return secondsOf(start);
            };
            for (int run = 0; run < runs; ++run) {
                t.pingSchematic.push_back(pings(automation_bus::busNameFor(vd::kClassId)));
                t.pingLayout.push_back(pings(automation_bus::busNameFor(bw::kClassId)));
            }
        }
        if (bus) {
            // The tools' peaks before they end.
            pid_t schematicPid = ownerPid(*bus, automation_bus::busNameFor(vd::kClassId));
            pid_t layoutPid = ownerPid(*bus, automation_bus::busNameFor(bw::kClassId));
            peaks.schematicKiB = schematicPid > 0 ? peakKiB(schematicPid) : -1;
            peaks.layoutKiB = layoutPid > 0 ? peakKiB(layoutPid) : -1;
        }
    }
    qv::shell::setSettingsFilePath({});
    if (!ws.stopStartedTools()) {
        std::fprintf(stderr, "bench_crossprobe: a tool's program had to be killed\n");
    }
    ws.close();
    return ok;
}

// Per-item medians of one size, for the comparison of the sizes.
struct PerItem {
    double toLayout = 0;
    double toSchematic = 0;
    double busToLayout = 0;
    double busToSchematic = 0;
};

// Both passes at one size, in one process and (with `acrossProcesses`) across processes, with
// their report. False when a pass went wrong.
// The simulated editor and the schematic client make the project folder the current one; the
// tools' programs start in this program's own, `startFolder`, which each pass goes back to.
bool measure(int components, int runs, bool acrossProcesses, const fs::path& startFolder,
             PerItem& perItem) {
    Timings inProcess;
    if (!runInProcess(components, runs, inProcess)) {
        return false;
    }
    fs::current_path(startFolder);
    const long inProcessPeakKiB = peakKiB(::getpid());
    Timings bus;
    Peaks peaks;
    if (acrossProcesses && !runAcrossProcesses(components, runs, bus, peaks)) {
        return false;
    }
    fs::current_path(startFolder);
    perItem.toLayout = median(inProcess.toLayout) / components;
    perItem.toSchematic = median(inProcess.toSchematic) / components;

    auto report = [&](const char* name, const std::vector<double>& pass,
                      const std::vector<double>& floor) {
        double p = median(pass);
        double f = median(floor);
        std::printf(
            "%-22s pass %8.2f ms  %6.2f us/item   floor %8.2f ms  %6.2f us/item   ratio %5.2f\n",
            name, p * 1e3, p * 1e6 / components, f * 1e3, f * 1e6 / components, p / f);
    };
    std::printf("Cross-probing %d components, median of %d runs (target: ratio 3 or less)\n",
                components, runs);
    report("schematic to layout", inProcess.toLayout, inProcess.floorToLayout);
    report("layout to schematic", inProcess.toSchematic, inProcess.floorToSchematic);
    if (!acrossProcesses) {
        std::printf("peak memory: this process %ld KiB\n\n", inProcessPeakKiB);
        return true;
    }
    perItem.busToLayout = median(bus.toLayout) / components;
    perItem.busToSchematic = median(bus.toSchematic) / components;

    auto across = [&](const char* name, const std::vector<double>& pass,
                      const std::vector<double>& inOne) {
        double p = median(pass);
        double one = median(inOne);
        std::printf(
            "%-22s pass %8.2f ms  %6.2f us/item   in one process %8.2f ms   ratio %5.2f"
            "   %s\n",
            name, p * 1e3, p * 1e6 / components, one * 1e3, p / one,
            p <= 10 * one && p < 0.1 ? "met" : "NOT MET");
    };
    std::printf(
        "\nThe tools as programs of their own on the session bus, median of %d runs\n"
        "(targets: within 10 times the pass in one process, under 100 ms)\n",
        runs);
    across("schematic to layout", bus.toLayout, inProcess.toLayout);
    across("layout to schematic", bus.toSchematic, inProcess.toSchematic);
    std::printf(
        "one bare bus call an item (Ping, no payload): %.2f ms to viewdraw, %.2f ms to "
        "boardwright\n",
        median(bus.pingSchematic) * 1e3, median(bus.pingLayout) * 1e3);
    struct rusage children {};
    ::getrusage(RUSAGE_CHILDREN, &children);
    std::printf(
        "peak memory: this process %ld KiB after the passes in one process, %ld KiB at "
        "the end; viewdraw %ld KiB, boardwright %ld KiB (largest ended child %ld KiB)\n\n",
        inProcessPeakKiB, peakKiB(::getpid()), peaks.schematicKiB, peaks.layoutKiB,
        children.ru_maxrss);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {1000, 10000};
    int runs = 0;  // 0: 9 at 1,000 components, fewer at larger sizes
    bool acrossProcesses = true;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        int value = i + 1 < argc ? std::atoi(argv[i + 1]) : 0;
        if (option == "--in-process-only") {
            acrossProcesses = false;
        } else if (option == "--components" && value > 0) {
            sizes = {value};
            ++i;
        } else if (option == "--runs" && value > 0) {
            runs = value;
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: bench_crossprobe [--components N] [--runs N] "
                         "[--in-process-only]\n");
            return 2;
        }
    }
    if (acrossProcesses && std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        std::fprintf(stderr,
                     "bench_crossprobe: there is no session bus here: run it under "
                     "dbus-run-session (bench/run.sh starts one), or give --in-process-only\n");
        return 2;
    }

    const fs::path startFolder = fs::current_path();
    std::vector<PerItem> perItem(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        // A pass across processes at 10,000 components takes seconds.
        int n = runs > 0 ? runs : (sizes[i] <= 1000 ? 9 : 3);
        if (!measure(sizes[i], n, acrossProcesses, startFolder, perItem[i])) {
            return 1;
        }
    }
    if (sizes.size() == 2) {
        auto growth = [&](const char* name, double small, double large) {
            std::printf("%-40s %6.2f us/item at %d, %6.2f at %d   ratio %5.2f   %s\n", name,
                        small * 1e6, sizes[0], large * 1e6, sizes[1], large / small,
                        large <= 1.5 * small ? "met" : "NOT MET");
        };
        std::printf("Per item, %d against %d components (target: ratio 1.5 or less)\n", sizes[1],
                    sizes[0]);
        growth("schematic to layout, in one process", perItem[0].toLayout, perItem[1].toLayout);
        growth("layout to schematic, in one process", perItem[0].toSchematic,
               perItem[1].toSchematic);
        if (acrossProcesses) {
            growth("schematic to layout, across processes", perItem[0].busToLayout,
                   perItem[1].busToLayout);
            growth("layout to schematic, across processes", perItem[0].busToSchematic,
                   perItem[1].busToSchematic);
        }
    }
    return 0;
}
