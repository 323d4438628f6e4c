// Cross-probing passes of many selected components each way between the two simulated tools,
// against the floor of the same work done by direct calls: the same cross reference look-ups
// and the same selection calls on the simulated tools, without the clients, the event sinks,
// the page lists and the automation layer between them.
//
//   bench_crossprobe [--components N] [--runs N]
//
// The design: N resistors R1..RN on one schematic sheet ($1I1..$1IN) and on the board, the
// cross reference naming each. A pass selects all of them in one tool as a user would.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "boardwright/BoardwrightHost.h"
#include "crossprobe/CrossTable.h"
#include "platform/Registry.h"
#include "shell/AppPaths.h"
#include "shell/Desktop.h"
#include "viewdraw/ViewDrawHost.h"

namespace {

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

struct World {
    explicit World(int n) : count(n) {
        root = (fs::temp_directory_path() / ("qvbench-crossprobe-" + std::to_string(::getpid())))
                   .string();
        fs::remove_all(root);
        ::setenv("QUORVANE_REGISTRY", (root + "/registry.ini").c_str(), 1);
        ::setenv("WDIR", root.c_str(), 1);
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
            layoutNames.push_back(ref);
        }
        pxr += "End_Pin_Cross_Reference\n";
        board += "*END*\n";
        write(root + "/proj/SCH/top.1", sheet);
        write(root + "/proj/top.PXR", pxr);
        write(root + "/boards/top.pcb", board);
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int components = 1000;
    int runs = 9;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        int value = std::atoi(argv[i + 1]);
        if (option == "--components" && value > 0) {
            components = value;
        } else if (option == "--runs" && value > 0) {
            runs = value;
        } else {
            std::fprintf(stderr, "usage: bench_crossprobe [--components N] [--runs N]\n");
            return 2;
        }
    }

    World world(components);
    qv::app::CQuorvaneApp app;
    qv::shell::setSettingsFilePath(world.root + "/quorvane.ini");
    BenchWindow window;
    qv::app::SheetModel sheet(app);
    app.attachMainWindow(&window, &sheet);
    sheet.initialize(window);
    sheet.documents().layout.text = world.root + "/boards/top.pcb";
    sheet.documents().onLayoutConnect();
    sheet.documents().onSchematicConnect();
    if (app.layout().connected != 1 || app.schematic().connected != 1) {
        std::fprintf(stderr, "bench_crossprobe: the tools did not connect\n");
        return 1;
    }
    auto schematicDocument = world.editor->activeDocument();
    auto board = world.layout->activeDocument();

    std::vector<double> passToLayout, floorToLayout, passToSchematic, floorToSchematic;
    for (int run = 0; run < runs; ++run) {
        // Schematic to layout: the user selects every instance.
        board->selection = {};
        auto start = Clock::now();
        world.editor->userSelect(world.selectedInstances);
        passToLayout.push_back(secondsOf(start));
        if (static_cast<int>(board->selection.components.size()) != components) {
            std::fprintf(stderr, "bench_crossprobe: the pass selected %zu components\n",
                         board->selection.components.size());
            return 1;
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
        floorToLayout.push_back(secondsOf(start));
        app.setLayoutSelectionInProgress(0);

        // Layout to schematic: the user selects every component on the board.
        schematicDocument->views[0].selection.clear();
        board->selection = {};
        start = Clock::now();
        world.layout->userSelect(qv::boardwright::kKindComponent, world.layoutNames);
        passToSchematic.push_back(secondsOf(start));
        if (static_cast<int>(schematicDocument->views[0].selection.size()) != components) {
            std::fprintf(stderr, "bench_crossprobe: the pass selected %zu instances\n",
                         schematicDocument->views[0].selection.size());
            return 1;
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
        floorToSchematic.push_back(secondsOf(start));
        app.setSchematicSelectionInProgress(0);
    }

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
    report("schematic to layout", passToLayout, floorToLayout);
    report("layout to schematic", passToSchematic, floorToSchematic);

    sheet.destroy();
    app.attachMainWindow(nullptr, nullptr);
    return 0;
}
