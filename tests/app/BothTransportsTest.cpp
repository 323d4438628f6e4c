// The clients and cross-probing, each scenario run twice: with both tools inside this process,
// and with both as programs of their own on a bus of the test's own (this process, the schematic
// editor and the layout application: three processes). An outside client acts in a tool through
// automation as a user would; what follows is checked through automation, the clients and the
// Selection Actions lists, so that the same tables hold on either side of a process boundary.
// Events a tool sends while a call of ours waits are served meanwhile, on this thread.
//
// The design is that of SchematicWorld and ProbeWorld: U1 with gate A ($1I1) on sheet 1 and
// gate B ($2I1) on sheet 2, R1 ($1I2) on sheet 1, nets CLK (both sheets), N3 and DATA; the board
// also has C9, which the cross reference does not know.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "TestSupport.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "automation/DispatchDriver.h"
#include "automation/EventSource.h"
#include "automation/Runtime.h"
#include "boardwright/BoardwrightIds.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "shell/AppPaths.h"
#include "shell/StatusLine.h"
#include "support/FakeDesktop.h"
#include "support/FakeMainWindow.h"
#include "support/SelectionCounter.h"
#include "support/ProbeWorld.h"
#include "support/ToolHost.h"
#include "viewdraw/ViewDrawIds.h"
#include "workspace/Workspace.h"

namespace qv::app {
namespace {

using automation::callMethod;
using automation::Dispatch;
using automation::getProperty;
using automation::Ptr;
using Lines = std::vector<std::string>;
namespace bw = boardwright;
namespace vd = viewdraw;

constexpr int32_t kEveryKind =
    (1 << vd::kTypeNet) | (1 << vd::kTypeComponent) | (1 << vd::kTypePin);

enum class Side { Layout, Schematic };

struct Scenario {
    const char* name;
    bool schematicToLayout = true;  // the "ViewDraw to Boardwright" box
    Side from;
    // Objects selected one call at a time: layout "Comp:"/"Net:" names, or schematic names
    // the view's SelectName takes (instance ids, net names).
    std::vector<std::pair<int, std::string>> selected;
    Lines layoutAfter;     // the board's selection, "Comp: R1", "Net: CLK"
    Lines sheet1After;     // the schematic selection of the view of sheet 1
    Lines sheet2After;     // ... and of sheet 2
    Lines boardwrightLines;  // "Boardwright Selections"
    Lines viewDrawLines;     // "ViewDraw Selections"
};

const Scenario kScenarios[] = {
    {"board components, one the cross reference does not know",
     true,
     Side::Layout,
     {{bw::kKindComponent, "C9"}, {bw::kKindComponent, "U1"}},
     {"Comp: C9", "Comp: U1"},
     {"Comp: $1I1"},
     {"Comp: $2I1"},
     {"Comp: C9", "Comp: U1"},
     {"Comp: $1I1", "Comp: $2I1"}},
    {"a board net on both sheets",
     true,
     Side::Layout,
     {{bw::kKindNet, "CLK"}},
     {"Net: CLK"},
     {"Net: CLK", "Net: CLK"},
     // Found on the sheet shown, the net is not searched for on the other.
     {},
     {"Net: CLK"},
     {"Net: CLK (Sheet 1)", "Net: CLK (Sheet 2)"}},
    {"a schematic component and a net",
     true,
     Side::Schematic,
     {{vd::kTypeComponent, "$1I2"}, {vd::kTypeNet, "CLK"}},
     {"Comp: R1", "Net: CLK"},
     {"Comp: $1I2", "Net: CLK", "Net: CLK"},
     {},
     {"Comp: R1", "Net: CLK"},
     {"Comp: $1I2", "Net: CLK (Sheet 1)"}},
    {"schematic to board switched off: only the list follows",
     false,
     Side::Schematic,
     {{vd::kTypeComponent, "$1I1"}},
     {},
     {"Comp: $1I1"},
     {},
     {},
     {"Comp: $1I1"}},
};

// The project and board of ProbeWorld as a workspace; `toolsRunning`: both tools are running,
// with the design and the board open, once it is opened (else they start when first asked for).
std::string makeWorkspace(const test::TempDir& dir, bool toolsRunning = true) {
    const std::string source = dir.file("source");
    std::filesystem::create_directories(source + "/SCH");
    test::writeFile(source + "/SCH/top.1", test::kTopSheet1);
    test::writeFile(source + "/SCH/top.2", test::kTopSheet2);
    test::writeFile(source + "/top.PXR", test::kTopCrossReference);
    const std::string folder = dir.file("ws");
    std::string error;
    EXPECT_TRUE(workspace::createWorkspace(folder, {source, "top", QV_BOARDWRIGHT_MDB}, &error))
        << error;
    test::writeFile(folder + "/boards/top.pcb", test::kTopBoard);
    if (!toolsRunning) {
        platform::Profile description(folder + "/workspace.ini");
        description.writeInt("Schematic", "Running", 0);
        description.writeInt("Layout", "Running", 0);
    }
    return folder;
}

std::string transportName(const ::testing::TestParamInfo<workspace::Hosting>& info) {
    return info.param == workspace::Hosting::Bus ? "AcrossProcesses" : "InProcess";
}

// The running tool of a class, as any client finds it.
Ptr<Dispatch> runningTool(const automation::Guid& clsid) {
    return automation::activeObjectTable().getActiveObject(clsid).query<Dispatch>();
}

// The board's selection, as lines: "Comp: U1", "Net: CLK", "Pin: R1.2".
Lines boardSelectionOf(const Ptr<Dispatch>& document) {
    Lines lines;
    for (auto [kind, prefix] : {std::pair{bw::kKindComponent, "Comp: "},
                                std::pair{bw::kKindNet, "Net: "}, std::pair{bw::kKindPin, "Pin: "}}) {
        Ptr<Dispatch> selected =
            callMethod(document, bw::document::kSelected, kind, "", true).asObject();
        int32_t count = getProperty(selected, bw::collection::kCount).asLong();
        for (int32_t i = 1; i <= count; ++i) {
            Ptr<Dispatch> object = getProperty(selected, bw::collection::kItem, i).asObject();
            lines.push_back(prefix + getProperty(object, bw::kObjectName).asString());
        }
    }
    return lines;
}

// An open workspace with its tools hosted as the test asks, left as found.
class OpenWorkspace {
  public:
    OpenWorkspace(workspace::Hosting hosting, bool toolsRunning)
        : folder(makeWorkspace(dir, toolsRunning)), leave{dir.path() + "/.."} {
        std::string error;
        opened = workspace.open(folder, &error, hosting);
        EXPECT_TRUE(opened) << error;
        shell::setSettingsFilePath(workspace.paths().settings);
    }
    ~OpenWorkspace() {
        shell::setSettingsFilePath({});
        EXPECT_TRUE(workspace.stopStartedTools());
        workspace.close();
    }
    std::string board() const { return folder + "/boards/top.pcb"; }
    std::string topSheet() const { return workspace.paths().project + "/SCH/top.1"; }

    test::TempDir dir;
    const std::string folder;
    workspace::Workspace workspace;
    bool opened = false;

  private:
    // The client's name builders make the project folder current; it is left before the
    // folder goes, however the test ends.
    struct LeaveFolder {
        std::string parent;
        ~LeaveFolder() { platform::setCurrentDirectory(parent); }
    } leave;
};

class CrossProbeScenarios : public ::testing::TestWithParam<workspace::Hosting> {
  protected:
    // What a view of the schematic editor has selected, as lines.
    static Lines viewSelection(const Ptr<Dispatch>& view) {
        Lines lines;
        Ptr<Dispatch> selection = callMethod(view, vd::view::kSelection, kEveryKind, 1).asObject();
        int32_t count = getProperty(selection, vd::collection::kCount).asLong();
        for (int32_t i = 1; i <= count; ++i) {
            Ptr<Dispatch> object = callMethod(selection, vd::collection::kItem, i).asObject();
            int32_t type = callMethod(selection, vd::collection::kTypeOf, i).asLong();
            if (type == vd::kTypeComponent) {
                lines.push_back("Comp: " +
                                callMethod(object, vd::kComponentInstance, 0).asString());
            } else if (type == vd::kTypeNet) {
                Ptr<Dispatch> members = callMethod(object, vd::net::kMembers).asObject();
                Ptr<Dispatch> member = callMethod(members, vd::collection::kItem, 1).asObject();
                Ptr<Dispatch> holder = callMethod(object, vd::net::kNameOf, member).asObject();
                lines.push_back("Net: " + getProperty(holder, vd::net::kHolderName).asString());
            }
        }
        return lines;
    }

    // The schematic selection of the view that shows `sheet`.
    static Lines sheetSelection(const Ptr<Dispatch>& editor, int32_t sheet) {
        Ptr<Dispatch> documents = getProperty(editor, vd::app::kDocuments).asObject();
        Ptr<Dispatch> document = callMethod(documents, vd::documents::kItem, 1).asObject();
        Ptr<Dispatch> views = callMethod(document, vd::document::kViews).asObject();
        int32_t count = getProperty(views, vd::collection::kCount).asLong();
        for (int32_t i = 1; i <= count; ++i) {
            Ptr<Dispatch> view = callMethod(views, vd::collection::kItem, i).asObject();
            Ptr<Dispatch> shown = getProperty(view, vd::view::kSheet).asObject();
            if (getProperty(shown, vd::sheet::kNumber).asLong() == sheet) {
                return viewSelection(view);
            }
        }
        ADD_FAILURE() << "no view shows sheet " << sheet;
        return {};
    }

    void run(const Scenario& scenario) {
        OpenWorkspace world(GetParam(), true);
        ASSERT_TRUE(world.opened);
        const std::string& folder = world.folder;
        {
            test::FakeDesktop desktop;
            test::FakeMainWindow window;
            CQuorvaneApp app;
            SheetModel sheet{app};
            app.attachMainWindow(&window, &sheet);
            window.pagesWithWindow = {Page::Documents, Page::SelectionActions};
            sheet.initialize(window);
            sheet.documents().layout.text = folder + "/boards/top.pcb";
            sheet.documents().onLayoutConnect();
            sheet.documents().onSchematicConnect();
            ASSERT_EQ(app.layout().connected, 1);
            ASSERT_EQ(app.schematic().connected, 1);
            sheet.selectionActions().onViewDrawToBoardwright(scenario.schematicToLayout);

            Ptr<Dispatch> layout = runningTool(bw::kClassId);
            Ptr<Dispatch> document = getProperty(layout, bw::app::kActiveDocument).asObject();
            Ptr<Dispatch> editor = runningTool(vd::kClassId);
            ASSERT_TRUE(document);
            ASSERT_TRUE(editor);
            auto counter = automation::makeObject<test::SelectionCounter>();
            auto point = document.query<automation::ConnectionPointContainer>()
                             ->findConnectionPoint(bw::kDocumentEventsIid);
            ASSERT_TRUE(point);
            uint32_t cookie = point->advise(counter.get());

            for (const auto& [kind, name] : scenario.selected) {
                if (scenario.from == Side::Layout) {
                    callMethod(document, bw::document::kSelect, kind, name, true);
                } else {
                    Ptr<Dispatch> view = getProperty(editor, vd::app::kActiveView).asObject();
                    ASSERT_TRUE(callMethod(view, vd::view::kSelectName, name, true).asBool())
                        << name;
                }
            }

            EXPECT_EQ(boardSelectionOf(document), scenario.layoutAfter);
            EXPECT_EQ(sheetSelection(editor, 1), scenario.sheet1After);
            EXPECT_EQ(sheetSelection(editor, 2), scenario.sheet2After);
            SelActionsModel& actions = sheet.selectionActions();
            EXPECT_EQ(actions.boardwrightSelections.lines(), scenario.boardwrightLines);
            EXPECT_EQ(actions.viewDrawSelections.lines(), scenario.viewDrawLines);
            // No pass came back to the board it started on: it heard its own selections only.
            if (scenario.from == Side::Layout) {
                EXPECT_EQ(counter->changes, static_cast<int>(scenario.selected.size()));
            }

            point->unadvise(cookie);
            sheet.destroy();
            app.attachMainWindow(nullptr, nullptr);
        }
    }
};

TEST_P(CrossProbeScenarios, Table) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        run(scenario);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, CrossProbeScenarios,
                         ::testing::Values(workspace::Hosting::InProcess,
                                           workspace::Hosting::Bus),
                         transportName);

// Both clients, with what the application hears of them recorded.
class RecordingHost : public test::ToolHost {
  public:
    // Layout selections pass on only while the schematic side is connected.
    bool schematicConnected() const override { return true; }
    void schematicSelectionChanged(int) override { ++schematicPasses; }
    void layoutSelectionChanged() override { ++layoutPasses; }
    void layoutDocumentSaved(const std::string& path) override { saved = path; }
    void schematicEditorGone() override { ++editorGone; }
    void layoutApplicationGone() override { ++layoutGone; }
    bool selectionActionsHasWindow() const override { return true; }
    void showSchematicSelection(const std::vector<std::string>& lines) override {
        schematicShown = lines;
    }
    void showLayoutSelection(const std::vector<std::string>& lines) override {
        layoutShown = lines;
    }

    int schematicPasses = 0;
    int layoutPasses = 0;
    std::string saved;
    int editorGone = 0;
    int layoutGone = 0;
    Lines schematicShown;
    Lines layoutShown;
};

// What a client scenario works with.
struct ClientWorld {
    OpenWorkspace& world;
    RecordingHost& host;
    std::function<void()> endTools;  // as when the user ends both tools
};

struct ClientScenario {
    const char* name;
    bool toolsRunning;
    std::function<void(ClientWorld&)> run;
};

const ClientScenario kClientScenarios[] = {
    {"layout: the running application's board taken over", true,
     [](ClientWorld& w) {
         layout_client::BWRTClient& client = w.host.layout();
         ASSERT_EQ(client.connect(), 1);
         EXPECT_EQ(client.pcbPath, w.world.board());
         EXPECT_NE(client.appCookie(), 0u);
         EXPECT_NE(client.docCookie(), 0u);
         EXPECT_EQ(client.disconnect(), 1);
         EXPECT_EQ(client.connected, 0);
     }},
    {"layout: not running, started from its registered program with the board", false,
     [](ClientWorld& w) {
         EXPECT_FALSE(runningTool(bw::kClassId));
         layout_client::BWRTClient& client = w.host.layout();
         client.pcbPath = w.world.board();
         ASSERT_EQ(client.connect(), 1);
         Ptr<Dispatch> document =
             getProperty(runningTool(bw::kClassId), bw::app::kActiveDocument).asObject();
         EXPECT_EQ(getProperty(document, bw::document::kPath).asString(), w.world.board());
         EXPECT_EQ(client.disconnect(), 1);
     }},
    {"schematic: the running editor's design taken over", true,
     [](ClientWorld& w) {
         schematic_client::VDClient& client = w.host.schematic();
         ASSERT_EQ(client.connect(""), 1);
         EXPECT_EQ(client.schematicPath, w.world.topSheet());
         EXPECT_NE(client.adviseCookie(), 0u);
         EXPECT_EQ(client.disconnect(1), 1);
     }},
    {"schematic: not running, started from its registered program with the design", false,
     [](ClientWorld& w) {
         EXPECT_FALSE(runningTool(vd::kClassId));
         schematic_client::VDClient& client = w.host.schematic();
         ASSERT_EQ(client.connect(w.world.topSheet()), 1);
         Ptr<Dispatch> documents = getProperty(runningTool(vd::kClassId), vd::app::kDocuments)
                                       .asObject();
         EXPECT_EQ(getProperty(documents, vd::documents::kCount).asLong(), 1);
         EXPECT_EQ(client.disconnect(1), 1);
     }},
    {"layout: selection read, set and cleared, and the events of the board", true,
     [](ClientWorld& w) {
         layout_client::BWRTClient& client = w.host.layout();
         ASSERT_EQ(client.connect(), 1);
         Ptr<Dispatch> document =
             getProperty(runningTool(bw::kClassId), bw::app::kActiveDocument).asObject();
         for (auto [kind, name] : {std::pair{bw::kKindComponent, "U1"},
                                   std::pair{bw::kKindComponent, "R1"},
                                   std::pair{bw::kKindNet, "CLK"}}) {
             callMethod(document, bw::document::kSelect, kind, name, true);
         }
         // Each selection came back as an event while its call waited.
         EXPECT_EQ(w.host.layoutPasses, 3);
         crossprobe::SelectionList list;
         EXPECT_EQ(client.getSelection(list), 3);
         EXPECT_EQ(shell::StatusText(),
                   "Boardwright selection received: 2 component(s), 1 net(s), 0 pin(s).");
         ASSERT_EQ(list.size(), 3u);
         EXPECT_EQ(list[0].name, "U1");
         EXPECT_EQ(list[2].name, "CLK");
         EXPECT_EQ(list[2].layoutKind, crossprobe::kLayoutNet);

         // Schematic items selected by their layout names; unknown names skipped.
         client.clearSelection();
         EXPECT_EQ(boardSelectionOf(document), Lines{});
         ASSERT_TRUE(w.host.table.load(w.world.workspace.paths().project + "/top.PXR"));
         crossprobe::SelectionList schematic;
         schematic.append({1, 7, "$2I1", "", 2, 0});
         schematic.append({1, 7, "$9I9", "", 9, 0});
         schematic.append({2, 5, "N$3", "", 1, 1});
         schematic.append({3, 12, "$1I2.2", "", 1, 0});
         client.selectItems(schematic);
         EXPECT_EQ(boardSelectionOf(document), (Lines{"Comp: U1", "Net: N3", "Pin: R1.2"}));
         EXPECT_EQ(w.host.layoutShown, (Lines{"Comp: U1", "Net: N3", "Pin: R1.2"}));

         // Saved under another name: the client follows.
         callMethod(document, bw::document::kSaveAs, w.world.folder + "/boards/renamed.pcb");
         EXPECT_EQ(client.pcbPath, w.world.folder + "/boards/renamed.pcb");
         EXPECT_EQ(w.host.saved, client.pcbPath);
         client.disconnect();
     }},
    {"schematic: selection read and set", true,
     [](ClientWorld& w) {
         schematic_client::VDClient& client = w.host.schematic();
         ASSERT_EQ(client.connect(""), 1);
         Ptr<Dispatch> view = getProperty(runningTool(vd::kClassId), vd::app::kActiveView)
                                  .asObject();
         ASSERT_TRUE(callMethod(view, vd::view::kSelectName, "$1I2", true).asBool());
         ASSERT_TRUE(callMethod(view, vd::view::kSelectName, "CLK", true).asBool());
         EXPECT_EQ(w.host.schematicPasses, 2);
         crossprobe::SelectionList list;
         EXPECT_EQ(client.getSelection(list), 2);
         ASSERT_EQ(list.size(), 2u);
         // Nets first, each once, then components.
         EXPECT_EQ(list[0].name, "CLK");
         EXPECT_EQ(list[0].schematicType, crossprobe::kSchematicNet);
         EXPECT_EQ(list[1].name, "$1I2");

         crossprobe::SelectionList layout;
         layout.append({1, 7, "U1", "", crossprobe::kNoSheet, 0});
         client.selectItems(layout);
         EXPECT_EQ(w.host.schematicShown, (Lines{"Comp: $1I1", "Comp: $2I1"}));
         client.disconnect(1);
     }},
    // The clients are destroyed still connected to tools that have gone: nothing is left to give
    // back, and nothing fails.
    {"both tools ending: each client hears its tool go", true,
     [](ClientWorld& w) {
         ASSERT_EQ(w.host.layout().connect(), 1);
         ASSERT_EQ(w.host.schematic().connect(""), 1);
         w.endTools();
         EXPECT_EQ(w.host.layoutGone, 1);
         EXPECT_EQ(w.host.editorGone, 1);
     }},
};

class ClientScenarios : public ::testing::TestWithParam<workspace::Hosting> {};

TEST_P(ClientScenarios, Table) {
    for (const ClientScenario& scenario : kClientScenarios) {
        SCOPED_TRACE(scenario.name);
        OpenWorkspace world(GetParam(), scenario.toolsRunning);
        ASSERT_TRUE(world.opened);
        test::FakeDesktop desktop;
        RecordingHost host;
        ClientWorld w{world, host, [&] {
                          if (GetParam() == workspace::Hosting::Bus) {
                              // Each program ends as when it is closed, telling its clients.
                              EXPECT_TRUE(world.workspace.stopStartedTools());
                          } else {
                              world.workspace.layoutHost().running()->quit();
                              world.workspace.schematicHost().running()->shutdown();
                          }
                      }};
        scenario.run(w);
        EXPECT_TRUE(desktop.boxes.empty()) << desktop.boxes[0].text;
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, ClientScenarios,
                         ::testing::Values(workspace::Hosting::InProcess,
                                           workspace::Hosting::Bus),
                         transportName);

}  // namespace
}  // namespace qv::app
