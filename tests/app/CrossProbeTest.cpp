// Cross-probing end to end between the two simulated tools, through the application object and
// the page models: connecting both from the Documents page, passing selections both ways
// without echoes, the Selection Actions lists, the Component Placement lists, and letting go
// when a tool goes away or the window closes.

#include <gtest/gtest.h>

#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "automation/ConnectionPoint.h"
#include "boardwright/BoardwrightIds.h"
#include "platform/Profile.h"
#include "probing/PlacementLists.h"
#include "shell/AppPaths.h"
#include "support/FakeDesktop.h"
#include "support/FakeMainWindow.h"
#include "support/SelectionCounter.h"
#include "support/ProbeWorld.h"

namespace qv::app {
namespace {

using test::FakeDesktop;
using test::FakeMainWindow;
using test::ProbeWorld;

class CrossProbeTest : public ::testing::Test {
  protected:
    CrossProbeTest() {
        shell::setSettingsFilePath(world.dir.file("quorvane.ini"));
        app.attachMainWindow(&window, &sheet);
        window.pagesWithWindow = {Page::Documents, Page::SelectionActions,
                                  Page::ComponentPlacement};
        editor = &world.startEditor();
        layout = &world.startLayout();
        sheet.initialize(window);
    }
    ~CrossProbeTest() override {
        sheet.destroy();
        app.attachMainWindow(nullptr, nullptr);
        shell::setSettingsFilePath({});
    }

    void connectBoth() {
        sheet.documents().layout.text = world.boardPath;
        sheet.documents().onLayoutConnect();
        sheet.documents().onSchematicConnect();
        ASSERT_EQ(app.layout().connected, 1);
        ASSERT_EQ(app.schematic().connected, 1);
    }

    std::vector<viewdraw::Selected> schematicSelection(size_t view) {
        return editor->activeDocument()->views[view].selection;
    }

    ProbeWorld world;
    FakeDesktop desktop;
    FakeMainWindow window;
    CQuorvaneApp app;
    SheetModel sheet{app};
    viewdraw::Editor* editor = nullptr;
    boardwright::Application* layout = nullptr;
};

TEST_F(CrossProbeTest, ConnectingBothBringsTheCrossProbingPages) {
    ConnectPageModel& page = sheet.documents();
    page.layout.text = world.boardPath;
    page.onLayoutConnect();
    EXPECT_EQ(sheet.connectionLine(), "Connected with Boardwright");
    EXPECT_EQ(page.layout.text, world.boardPath);
    EXPECT_TRUE(page.layout.readOnly);
    EXPECT_EQ(sheet.pages().size(), 2u);

    page.onSchematicConnect();
    EXPECT_EQ(sheet.connectionLine(), "Connected with Boardwright and ViewDraw");
    EXPECT_EQ(sheet.pages(), (std::vector<Page>{Page::Documents, Page::Library,
                                                Page::SelectionActions, Page::ComponentPlacement}));
    EXPECT_EQ(sheet.tabText()[3], "Component Placement");
    app.setLibraryName("/libs/main");
    page.activate();
    EXPECT_TRUE(page.forwardEnabled);
    EXPECT_TRUE(page.compareEnabled);
    EXPECT_TRUE(page.backwardEnabled);

    // Either tool going away takes both cross-probing pages with it.
    page.onLayoutConnect();
    EXPECT_EQ(sheet.connectionLine(), "Connected with ViewDraw");
    EXPECT_EQ(sheet.pages().size(), 2u);
    EXPECT_FALSE(page.compareEnabled);
}

TEST_F(CrossProbeTest, LayoutConnectNamesTheFileAndWarnsOfANewOne) {
    ConnectPageModel& page = sheet.documents();
    page.layout.text = world.boards + "/newboard   ";
    page.onLayoutConnect();
    ASSERT_EQ(desktop.texts().size(), 1u);
    EXPECT_EQ(desktop.texts()[0],
              "New PCB file \"" + world.boards + "/newboard.pcb\" will be created");
    EXPECT_EQ(app.layout().connected, 1);
    EXPECT_EQ(page.layout.text, world.boards + "/newboard.pcb");
    page.onLayoutConnect();

    // An empty box takes over the running application's design; an untitled one shows so.
    layout->newBoard();
    page.layout.text.clear();
    page.onLayoutConnect();
    EXPECT_EQ(page.layout.text, "Untitled");
}

TEST_F(CrossProbeTest, LayoutSelectionArrivesInTheSchematicWithoutAnEcho) {
    connectBoth();
    auto counter = automation::makeObject<test::SelectionCounter>();
    auto point = automation::Ptr<automation::Dispatch>(app.layout().application().dispatch());
    auto document = automation::getProperty(point, 10003).asObject();
    auto container = document.query<automation::ConnectionPointContainer>();
    auto cp = container->findConnectionPoint(boardwright::kDocumentEventsIid);
    uint32_t cookie = cp->advise(counter.get());

    layout->userSelect(boardwright::kKindComponent, {"C9", "U1"});
    // U1's gate A is on the sheet shown; gate B was searched for on sheet 2, since U1 is the
    // last item. C9 is unknown to the cross reference.
    EXPECT_EQ(schematicSelection(0).size(), 1u);
    EXPECT_EQ(schematicSelection(0)[0].instanceId, "$1I1");
    EXPECT_EQ(schematicSelection(1).size(), 1u);
    EXPECT_EQ(schematicSelection(1)[0].instanceId, "$2I1");
    // Only the user's own change reached the layout document: no pass came back.
    EXPECT_EQ(counter->changes, 1);
    EXPECT_EQ(layout->activeDocument()->selection.components,
              (std::vector<std::string>{"C9", "U1"}));

    SelActionsModel& actions = sheet.selectionActions();
    EXPECT_EQ(actions.boardwrightSelections.lines(),
              (std::vector<std::string>{"Comp: C9", "Comp: U1"}));
    EXPECT_EQ(actions.viewDrawSelections.lines(),
              (std::vector<std::string>{"Comp: $1I1", "Comp: $2I1"}));

    // Picking U1 in the layout list marks both of its instances; no tool is called.
    actions.boardwrightSelections.setSelected(1, true);
    actions.onBoardwrightSelectionChange();
    EXPECT_EQ(actions.viewDrawSelections.selectedIndexes(), (std::vector<int>{0, 1}));
    cp->unadvise(cookie);
}

TEST_F(CrossProbeTest, SchematicSelectionArrivesOnTheBoard) {
    connectBoth();
    editor->userSelect(
        {{viewdraw::kTypeComponent, "$1I2", "", "", 0}, {viewdraw::kTypeNet, "", "", "CLK", 0}});
    auto& selection = layout->activeDocument()->selection;
    EXPECT_EQ(selection.components, (std::vector<std::string>{"R1"}));
    EXPECT_EQ(selection.nets, (std::vector<std::string>{"CLK"}));
    EXPECT_EQ(sheet.selectionActions().boardwrightSelections.lines(),
              (std::vector<std::string>{"Comp: R1", "Net: CLK"}));
    // The schematic selection was not touched by an echo.
    EXPECT_EQ(schematicSelection(0).size(), 2u);

    // With that direction switched off the schematic list still follows, the board does not.
    sheet.selectionActions().onViewDrawToBoardwright(false);
    editor->userSelect({{viewdraw::kTypeComponent, "$1I1", "", "", 0}});
    EXPECT_EQ(selection.components, (std::vector<std::string>{"R1"}));
    EXPECT_EQ(sheet.selectionActions().viewDrawSelections.lines(),
              (std::vector<std::string>{"Comp: $1I1"}));
    EXPECT_EQ(app.passSelectionSchematicToLayout, 0);
}

TEST_F(CrossProbeTest, PickingASchematicLineBringsItUpAndMarksItsLayoutLine) {
    connectBoth();
    SelActionsModel& actions = sheet.selectionActions();
    actions.activate();
    actions.showSchematicLines({"Comp: $2I1", "Comp: $1I2"});
    actions.showLayoutLines({"Comp: U1", "Comp: R1"});
    // The user clicks "Comp: $2I1" (line 1 after sorting).
    actions.viewDrawSelections.setSelected(1, true);
    actions.viewDrawSelections.setCaret(1);
    actions.onViewDrawSelectionChange();
    EXPECT_EQ(actions.boardwrightSelections.selectedIndexes(), (std::vector<int>{1}));  // U1
    // The instance was searched for on its sheet, and both listed objects are selected.
    auto document = editor->activeDocument();
    EXPECT_EQ(document->activeView, 1u);
    EXPECT_EQ(document->views[1].selection.size(), 1u);
    EXPECT_GE(document->views[1].refreshes, 1);
}

TEST_F(CrossProbeTest, PlacementLists) {
    connectBoth();
    PlcComponentsModel& placement = sheet.placement();
    app.showPlacedComponents = 1;
    placement.activate();
    // Line by line: U1's second gate below it, an empty line beside C9, which the cross
    // reference does not know.
    EXPECT_EQ(placement.boardwrightComponents.lines(), (std::vector<std::string>{"U1", ""}));
    EXPECT_EQ(placement.viewDrawComponents.lines(), (std::vector<std::string>{"$1I1", "$2I1"}));

    placement.onShowPlaced(2);
    EXPECT_EQ(placement.boardwrightComponents.lines(), (std::vector<std::string>{"C9", "R1"}));
    EXPECT_EQ(placement.viewDrawComponents.lines(), (std::vector<std::string>{"", "$1I2"}));

    // Highlighting keeps the listed instances selected in the schematic; unchecking clears.
    placement.onSelectInSchematic(true);
    EXPECT_EQ(schematicSelection(0).size(), 1u);
    EXPECT_EQ(app.highlightInSchematic, 1);
    placement.onSelectInSchematic(false);
    EXPECT_TRUE(schematicSelection(0).empty());

    // Moving a component on the board rebuilds the lists.
    ASSERT_TRUE(
        layout->placeComponent(*layout->activeDocument(), "R1", 5, 5, designdata::Side::Top, 0));
    EXPECT_EQ(placement.boardwrightComponents.lines(), (std::vector<std::string>{"C9"}));

    // Two instances of U1 picked: its layout line marked, nothing brought up in the editor.
    placement.onShowPlaced(1);
    ASSERT_EQ(placement.viewDrawComponents.lines(),
              (std::vector<std::string>{"$1I2", "$1I1", "$2I1"}));
    int refreshes = editor->activeDocument()->views[0].refreshes;
    placement.viewDrawComponents.setSelected(1, true);
    placement.viewDrawComponents.setSelected(2, true);
    placement.onViewDrawSelectionChange();
    EXPECT_EQ(placement.boardwrightComponents.lines(), (std::vector<std::string>{"R1", "U1", ""}));
    EXPECT_EQ(placement.boardwrightComponents.selectedIndexes(), (std::vector<int>{1}));
    EXPECT_EQ(editor->activeDocument()->views[0].refreshes, refreshes);
    // One layout component picked: each of its instances marked.
    placement.boardwrightComponents.selectAll(false);
    placement.boardwrightComponents.setSelected(1, true);
    placement.onBoardwrightSelectionChange();
    EXPECT_EQ(placement.viewDrawComponents.selectedIndexes(), (std::vector<int>{1, 2}));
    // A single instance picked is brought up in the editor.
    placement.viewDrawComponents.selectAll(false);
    placement.viewDrawComponents.setSelected(2, true);
    placement.onViewDrawSelectionChange();
    EXPECT_EQ(editor->activeDocument()->activeView, 1u);
    EXPECT_EQ(editor->activeDocument()->views[1].refreshes, 1);
}

TEST(NaturalOrder, NumbersByValueTheRestIgnoringCase) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"$1I2", "$1I10"},
        {"R2", "R10"},
        {"R9", "r10"},
        {"C10", "R1"},
        {"U1", "U1A"},
        {"R01", "R1"},
        {"R007", "R8"},
        {"a", "B"},
        {"B", "b"},
        {"", "R1"},
        {"X9Y2", "X9Y10"},
        {"X9Y10", "X10Y2"},
        {"R99999999999999999999", "R100000000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(probing::NaturalLess(c.before, c.after)) << c.before << " < " << c.after;
        EXPECT_FALSE(probing::NaturalLess(c.after, c.before)) << c.after << " < " << c.before;
    }
    EXPECT_FALSE(probing::NaturalLess("R1", "R1"));
}

// The page's first showing takes "Select in Schematic" from the setting rather than writing
// the unchecked box over it, so the setting survives a restart.
TEST_F(CrossProbeTest, PlacementPageKeepsTheHighlightSetting) {
    platform::Profile(world.dir.file("quorvane.ini"))
        .write("Placement_Actions", "Highlight_In_Schematic", "1");
    app.LoadSettings();
    connectBoth();
    PlcComponentsModel& placement = sheet.placement();
    placement.activate();
    EXPECT_TRUE(placement.selectInSchematic);
    EXPECT_EQ(app.highlightInSchematic, 1);
    // The listed instance ($1I2, of the unplaced R1) is selected in the editor.
    ASSERT_EQ(schematicSelection(0).size(), 1u);
    EXPECT_EQ(schematicSelection(0)[0].instanceId, "$1I2");
    ASSERT_TRUE(app.SaveSettings());
    EXPECT_EQ(platform::Profile(world.dir.file("quorvane.ini"))
                  .getInt("Placement_Actions", "Highlight_In_Schematic", -1),
              1);
}

// With "Select in Schematic" off, a move on the board rebuilds the lists and leaves the
// user's schematic selection, and the Selection Actions list of it, as they were.
TEST_F(CrossProbeTest, PlacementWithoutHighlightLeavesTheSchematicSelectionAlone) {
    connectBoth();
    PlcComponentsModel& placement = sheet.placement();
    placement.activate();
    ASSERT_FALSE(placement.selectInSchematic);
    editor->userSelect({{viewdraw::kTypeComponent, "$1I1", "", "", 0}});
    ASSERT_EQ(sheet.selectionActions().viewDrawSelections.lines(),
              (std::vector<std::string>{"Comp: $1I1"}));

    ASSERT_TRUE(
        layout->placeComponent(*layout->activeDocument(), "R1", 5, 5, designdata::Side::Top, 0));
    EXPECT_EQ(placement.boardwrightComponents.lines(), (std::vector<std::string>{"C9"}));
    ASSERT_EQ(schematicSelection(0).size(), 1u);
    EXPECT_EQ(schematicSelection(0)[0].instanceId, "$1I1");
    EXPECT_EQ(sheet.selectionActions().viewDrawSelections.lines(),
              (std::vector<std::string>{"Comp: $1I1"}));
    EXPECT_EQ(app.highlightInSchematic, 0);
}

TEST_F(CrossProbeTest, ToolsGoingAwayAndTheWindowClosing) {
    connectBoth();
    layout->quit();
    EXPECT_EQ(app.layout().connected, 0);
    EXPECT_EQ(sheet.documents().layout.connectCaption, "Connect");
    EXPECT_EQ(window.activated.back(), Page::Documents);

    layout = &world.startLayout();
    int layoutObjects = boardwright::Application::liveObjects();
    int schematicObjects = viewdraw::Editor::liveObjects();
    sheet.documents().onLayoutConnect();
    ASSERT_EQ(app.layout().connected, 1);
    sheet.destroy();
    EXPECT_EQ(app.layout().connected, 0);
    EXPECT_EQ(app.schematic().connected, 0);
    // Every reference the program took of either tool is given back.
    EXPECT_EQ(boardwright::Application::liveObjects(), layoutObjects);
    EXPECT_EQ(viewdraw::Editor::liveObjects(), schematicObjects);
}

}  // namespace
}  // namespace qv::app
