// Cross-probing scenarios, each run twice: with both tools inside this process, and with both as
// programs of their own on a bus of the test's own (the application object here, the schematic
// editor and the layout application in two more processes). A selection is made in one tool as
// an outside client would make it, through automation; the pass it starts runs inside the event
// that arrives while that call waits, and everything is checked through automation and the
// Selection Actions lists, so that the same table holds on either side of a process boundary.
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
#include "shell/AppPaths.h"
#include "support/FakeDesktop.h"
#include "support/FakeMainWindow.h"
#include "support/ProbeWorld.h"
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

// Counts the layout document's SelectionChange events, wherever the document lives.
class SelectionCounter : public automation::Object<Dispatch> {
  public:
    automation::Variant invoke(automation::DispId id, automation::InvokeKind,
                               const std::vector<automation::Variant>&) override {
        if (id == bw::event::kSelectionChange) {
            ++changes;
        }
        return {};
    }
    int changes = 0;

  protected:
    void* findInterface(const automation::Guid& iid) override {
        return iid == bw::kDocumentEventsIid ? static_cast<Dispatch*>(this)
                                             : Object::findInterface(iid);
    }
};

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

// The project and board of ProbeWorld as a workspace.
std::string makeWorkspace(const test::TempDir& dir) {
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
    return folder;
}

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

    static Lines boardSelection(const Ptr<Dispatch>& document) {
        Lines lines;
        for (auto [kind, prefix] : {std::pair{bw::kKindComponent, "Comp: "},
                                    std::pair{bw::kKindNet, "Net: "}}) {
            Ptr<Dispatch> selected = callMethod(document, bw::document::kSelected, kind, "", true).asObject();
            int32_t count = getProperty(selected, bw::collection::kCount).asLong();
            for (int32_t i = 1; i <= count; ++i) {
                Ptr<Dispatch> object =
                    getProperty(selected, bw::collection::kItem, i).asObject();
                lines.push_back(prefix + getProperty(object, bw::kObjectName).asString());
            }
        }
        return lines;
    }

    void run(const Scenario& scenario) {
        test::TempDir dir;
        // The client's name builders make the project folder current; it is left before the
        // folder goes, however the scenario ends.
        struct LeaveFolder {
            std::string parent;
            ~LeaveFolder() { platform::setCurrentDirectory(parent); }
        } leave{dir.path() + "/.."};
        const std::string folder = makeWorkspace(dir);
        workspace::Workspace workspace;
        std::string error;
        ASSERT_TRUE(workspace.open(folder, &error, GetParam())) << error;
        shell::setSettingsFilePath(workspace.paths().settings);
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

            Ptr<Dispatch> layout =
                automation::activeObjectTable().getActiveObject(bw::kClassId).query<Dispatch>();
            Ptr<Dispatch> document = getProperty(layout, bw::app::kActiveDocument).asObject();
            Ptr<Dispatch> editor =
                automation::activeObjectTable().getActiveObject(vd::kClassId).query<Dispatch>();
            ASSERT_TRUE(document);
            ASSERT_TRUE(editor);
            auto counter = automation::makeObject<SelectionCounter>();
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

            EXPECT_EQ(boardSelection(document), scenario.layoutAfter);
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
        shell::setSettingsFilePath({});
        EXPECT_TRUE(workspace.stopStartedTools());
        workspace.close();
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
                         [](const ::testing::TestParamInfo<workspace::Hosting>& info) {
                             return info.param == workspace::Hosting::Bus ? "AcrossProcesses"
                                                                          : "InProcess";
                         });

}  // namespace
}  // namespace qv::app
