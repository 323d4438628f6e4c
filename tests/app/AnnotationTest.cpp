// The annotation commands of the Documents page run end to end: the options dialogs' models
// (driven by the test as a user would click), the workflows, the simulated schematic editor and
// layout application of a workspace, and the real netlisters and ECO generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/AnnotationDialogs.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "libdb/LibrarySet.h"
#include "platform/Files.h"
#include "shell/ProgressLabels.h"
#include "shell/StatusLine.h"
#include "support/AnnotationWorld.h"
#include "support/FakeDesktop.h"
#include "support/FakeMainWindow.h"
#include "support/RecordingViewer.h"
#include "workflows/Annotation.h"

namespace qv::app {
namespace {

using workflows::kCreatePcb;
using workflows::kExistingEco;
using workflows::kNetlistComparison;
using workflows::kUpdatePcb;

// A row of the progress window ended with the check mark: every row that has a text.
void expectEveryRowDone(const test::FakeDesktop::ProgressRecord& progress) {
    // Rows without a text are checked as well: a mark left on an unused row fails the test just as
    // a missing check mark on a used one does.
    for (int row = 0; row < shell::kProgressRows; ++row) {
        if (!progress.texts[row].empty()) {
            EXPECT_EQ(progress.mark(row), shell::kBitmapStepDone) << progress.texts[row];
        } else {
            EXPECT_EQ(progress.mark(row), 0) << "row " << row;
        }
    }
    // The workflow has to close its progress window itself before it returns.
    EXPECT_FALSE(progress.open);
}

// The names are sorted so that the tests can compare them with a fixed list, whatever order an
// import or update leaves the components in.
std::vector<std::string> componentNames(const designdata::AsciiDesign& design) {
    std::vector<std::string> names;
    for (const auto& component : design.components) {
        names.push_back(component.refdes);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test starts with both applications connected and an empty message list. A test drives the
// page through forward() and backward(), or calls the page's own commands, and then reads the
// results from the simulated board, the sheet files and the recording fakes.
class AnnotationTest : public ::testing::Test {
  protected:
    AnnotationTest() {
        app.attachMainWindow(&window, &sheet);
        sheet.initialize(window);
        app.setLibraryName(world.library);
        app.libraryPartOverwriteMode = 1;
        page.configuration = world.configuration;
        page.layout.text = world.board;
        // This call is a toggle: a second one disconnects, which the last test uses. The page's
        // configuration and board path are filled in before it.
        page.onLayoutConnect();
        page.onSchematicConnect();
        // Connecting told the user that there is no cross reference yet.
        desktop.boxes.clear();
    }
    // The application holds pointers to the window and the sheet. Members are destroyed in reverse
    // order, so the sheet goes before the application; detaching here keeps the application from
    // holding a pointer to a sheet that is gone.
    ~AnnotationTest() override {
        sheet.destroy();
        app.attachMainWindow(nullptr, nullptr);
    }

    // Runs the Forward command with the given choices and returns its result. The script stands in
    // for the user and is called when the command opens its dialog. It captures by value because
    // it stays installed in the window after this function has returned.
    int forward(int mode, bool netlist, bool rules, bool libraryParts) {
        window.forwardScript = [=](ForwardDialogModel& dialog) {
            dialog.createPcb = mode == kCreatePcb;
            dialog.passNetlist = netlist;
            dialog.passDesignRules = rules;
            dialog.passLibraryParts = libraryParts;
            // Needed before ok(), because the choices depend on each other: without the netlist,
            // for example, updateEnabling clears the design rules choice.
            dialog.updateEnabling();
            return dialog.ok();
        };
        return page.onForward();
    }
    // The counterpart of forward() for the Backward command. The netlist is passed in each run; a
    // source other than kExistingEco selects the netlist comparison.
    int backward(int source, bool rules) {
        window.backwardScript = [=](BackwardDialogModel& dialog) {
            dialog.useExistingEco = source == kExistingEco;
            dialog.passNetlist = true;
            dialog.passDesignRules = rules;
            dialog.updateEnabling();
            return dialog.ok();
        };
        return page.onBackward();
    }

    // What the board's user changed: R1 renamed R5, the two gates of U1 swapped.
    void changeTheBoard() {
        // Needs a board that already holds R1 and U1, so a forward run must come first. A failing
        // ASSERT leaves this helper but not the test that called it, so later failures there may
        // merely follow from this one.
        boardwright::Document& board = *world.layoutApp().activeDocument();
        ASSERT_TRUE(world.layoutApp().renameComponent(board, "R1", "R5"));
        ASSERT_TRUE(world.layoutApp().swapGates(board, "U1", "A", "B"));
    }

    // Reports each box with its caption and text, so that a failure shows what the user would have
    // been told. Boxes a test expects must be cleared before this is called.
    void expectNoMessages() {
        for (const auto& box : desktop.boxes) {
            ADD_FAILURE() << box.caption << ": " << box.text;
        }
    }

    // The order of these members matters: the sheet is built from the application, and page refers
    // to an object inside the sheet, so each must be declared after what it uses.
    test::AnnotationWorld world;
    test::FakeDesktop desktop;
    test::FakeMainWindow window;
    CQuorvaneApp app;
    test::RecordingViewer viewer;  // after the application, which installs the editor's
    SheetModel sheet{app};
    ConnectPageModel& page = sheet.documents();
};

TEST_F(AnnotationTest, CreatePcbWithAndWithoutTheDesignRules) {
    ASSERT_EQ(app.layout().connected, 1);
    ASSERT_EQ(app.schematic().connected, 1);
    EXPECT_FALSE(page.backwardEnabled) << "no cross reference yet";
    for (bool rules : {false, true}) {
        SCOPED_TRACE(rules ? "with rules" : "without rules");
        // The second pass must start from an empty board as the first did; otherwise components
        // left by the first could hide an import that brought nothing.
        world.layoutApp().activeDocument()->board = designdata::emptyBoard();
        EXPECT_EQ(forward(kCreatePcb, true, rules, false), 1);
        // The cross reference is loaded now: Backward is offered at once.
        EXPECT_TRUE(page.backwardEnabled);
        const designdata::AsciiDesign& board = world.boardDesign();
        EXPECT_EQ(componentNames(board), (std::vector<std::string>{"R1", "U1"}));
        EXPECT_NE(designdata::findNet(board, "CLK"), nullptr);
        EXPECT_NE(designdata::findNet(board, "N 3"), nullptr);
        // The rules must be there exactly when they were asked for, so both passes test something:
        // none in the first, some in the second.
        EXPECT_EQ(board.rules.empty(), !rules);
        ASSERT_FALSE(desktop.progress.empty());
        const auto& progress = desktop.progress.back();
        EXPECT_EQ(progress.texts[0], "ViewDraw Forward Annotation");
        EXPECT_EQ(progress.texts[1], "Loading ASCII file to Boardwright");
        expectEveryRowDone(progress);
    }
    // The netlister's report was shown; the cross reference is there for cross-probing.
    EXPECT_NE(std::count(viewer.shown.begin(), viewer.shown.end(), world.file("PCB.ERR")), 0);
    EXPECT_NE(app.crossTable().isLoaded(), 0u);
    EXPECT_EQ(desktop.waitDepth, 0);
    expectNoMessages();
    // The choices are the settings of the next run.
    EXPECT_EQ(app.forwardDesignMode, kCreatePcb);
    // The last pass ran with the design rules, hence 1.
    EXPECT_EQ(app.forwardPassDesignRules, 1);
}

TEST_F(AnnotationTest, UpdatePcbAppliesTheSchematicChangeAndKeepsThePlacement) {
    ASSERT_EQ(forward(kCreatePcb, true, true, false), 1);
    // This reference is read again after the update, so the test relies on the update changing the
    // open document in place instead of opening another.
    boardwright::Document& board = *world.layoutApp().activeDocument();
    ASSERT_TRUE(
        world.layoutApp().placeComponent(board, "U1", 1200, 800, designdata::Side::Top, 90));

    // A second resistor between DATA and "N 3" on sheet 1.
    std::string sheet1 = test::kNetlisterSheet1;
    // Replacing zero characters inserts the text before the place found. Each position is searched
    // for anew because the insertion before it has shifted the text. Should a searched line vanish
    // from the sheet, find gives npos and replace throws, so the test cannot go on with an
    // unchanged sheet.
    sheet1.replace(sheet1.find("NET CLK"), 0,
                   "INSTANCE $1I3 R2 RES0805 -\n  PIN 1 1\n  PIN 2 2\nEND\n");
    sheet1.replace(sheet1.find("    CONN $1I2 2\n"), 0, "    CONN $1I3 2\n");
    sheet1.replace(sheet1.find("    CONN $1I1 2\n"), 0, "    CONN $1I3 1\n");
    world.editSheet(1, sheet1);

    EXPECT_EQ(forward(kUpdatePcb, true, true, false), 1);
    EXPECT_EQ(componentNames(board.board), (std::vector<std::string>{"R1", "R2", "U1"}));
    // U1 was placed by hand at 1200, 800 and turned by 90. The same numbers must come back, which
    // shows that the update added R2 without placing U1 afresh.
    const designdata::Placement* u1 = designdata::findPlacement(board.board, "U1");
    ASSERT_NE(u1, nullptr);
    EXPECT_TRUE(u1->placed);
    EXPECT_EQ(u1->x, 1200);
    EXPECT_EQ(u1->y, 800);
    EXPECT_EQ(u1->rotation, 90);
    const designdata::AsciiNet* data = designdata::findNet(board.board, "DATA");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pins.size(), 2u);
    EXPECT_FALSE(board.board.rules.empty());
    // The working file was cut down to the rules before it was imported.
    std::string working = test::readFile(world.file("top.asc"));
    EXPECT_EQ(working.find("*PART*"), std::string::npos);
    const auto& progress = desktop.progress.back();
    // These rows tell the update from a creation, whose row 1 reads "Loading ASCII file to
    // Boardwright".
    EXPECT_EQ(progress.texts[1], "Producing Boardwright ASCII file");
    EXPECT_EQ(progress.texts[4], "Loading Design Rules ASCII file to Boardwright");
    expectEveryRowDone(progress);
    expectNoMessages();

    // Nothing left to change: the board is up to date, which is no failure.
    EXPECT_EQ(forward(kUpdatePcb, true, false, false), 1);
    EXPECT_EQ(componentNames(board.board), (std::vector<std::string>{"R1", "R2", "U1"}));
    expectNoMessages();
}

TEST_F(AnnotationTest, LibraryPartsOnlyFillTheLibraryAndLeaveTheBoard) {
    EXPECT_EQ(forward(kCreatePcb, false, false, true), 1);
    // A PCB was to be created, but without the netlist nothing may reach the board.
    EXPECT_TRUE(world.boardDesign().components.empty());
    {
        // The block limits the life of this library set, and its libraries are closed before the
        // second run below works with the same library.
        libdb::LibrarySet set;
        set.LoadLibraryList();
        int place = set.FindLibrary("parts");
        ASSERT_GE(place, 0);
        // Here 0 means success, unlike the page's commands, which return 1.
        ASSERT_EQ(set.OpenLibrary(place), 0);
        // Two part types, 7400 and RES0805: the two gates of U1 share one type.
        EXPECT_EQ(set.CountItems(place, libtext::kPartTypes), 2);
        set.CloseAllLibraries();
    }
    // The library was empty: the layout application is told, once.
    ASSERT_EQ(world.layoutApp().libraryNotices.size(), 1u);
    EXPECT_EQ(world.layoutApp().libraryNotices[0].code, 2001);
    EXPECT_EQ(world.layoutApp().libraryNotices[0].library, world.library);
    EXPECT_EQ(world.layoutApp().libraryNotices[0].partTypes, 2);
    expectEveryRowDone(desktop.progress.back());

    // The second run finds the library already filled, so the count of notices stays at one.
    EXPECT_EQ(forward(kCreatePcb, false, false, true), 1);
    EXPECT_EQ(world.layoutApp().libraryNotices.size(), 1u);
    expectNoMessages();
}

TEST_F(AnnotationTest, BackwardCarriesARenameAndAGateSwapIntoTheSchematic) {
    for (int source : {kExistingEco, kNetlistComparison}) {
        SCOPED_TRACE(source == kExistingEco ? "existing ECO" : "netlist comparison");
        world.layoutApp().activeDocument()->board = designdata::emptyBoard();
        // Both passes make the same rename and swap, so an ECO file left by the first must not be
        // taken for the work of the second.
        std::filesystem::remove(world.workspace.paths().boards + "/top.eco");
        // Both sheets as they were: the gate swap spans them.
        test::writeFile(world.file("SCH/top.2"), test::kNetlisterSheet2);
        world.editSheet(1, test::kNetlisterSheet1);
        ASSERT_EQ(forward(kCreatePcb, true, false, false), 1);
        changeTheBoard();

        EXPECT_EQ(backward(source, false), 1);
        std::string sheet1 = test::readFile(world.file("SCH/top.1"));
        std::string sheet2 = test::readFile(world.file("SCH/top.2"));
        // The instance identifiers stay and only the designator or gate changes: $1I2 goes from R1
        // to R5, while $1I1 on sheet 1 and $2I1 on sheet 2 trade gates A and B.
        EXPECT_NE(sheet1.find("INSTANCE $1I2 R5 RES0805"), std::string::npos) << sheet1;
        EXPECT_NE(sheet1.find("INSTANCE $1I1 U1 7400 B"), std::string::npos) << sheet1;
        EXPECT_NE(sheet2.find("INSTANCE $2I1 U1 7400 A"), std::string::npos) << sheet2;
        // The editor shows the sheets as they are now.
        const auto& design = world.editor().activeDocument()->design;
        // The second instance on sheet 1 is $1I2, the renamed resistor.
        EXPECT_EQ(design.sheets[0].instances[1].refdes, "R5");
        const auto& progress = desktop.progress.back();
        // The first row's text differs by source, which shows that the chosen way was really
        // taken.
        EXPECT_EQ(progress.texts[0], source == kExistingEco
                                         ? "Producing Boardwright ASCII file for DEVEZU"
                                         : "Producing original ASCII files from ViewDraw");
        expectEveryRowDone(progress);
        expectNoMessages();
        EXPECT_EQ(app.backwardEcoSource, source);
    }
}

TEST_F(AnnotationTest, TheFirstCompareOffersBackwardAtOnce) {
    EXPECT_FALSE(page.backwardEnabled);
    // No forward run came before, so the compare itself must bring about what enables Backward.
    EXPECT_EQ(page.onCompare(), 1);
    EXPECT_TRUE(page.backwardEnabled);
}

TEST_F(AnnotationTest, CompareShowsTheDifferencesOrSaysThereAreNone) {
    ASSERT_EQ(forward(kCreatePcb, true, false, false), 1);
    // The forward run has shown its own report; clearing the list leaves just what the compares
    // show.
    viewer.shown.clear();

    // The result is 1 with or without differences; compareFoundDifferences tells the two apart.
    EXPECT_EQ(page.onCompare(), 1);
    EXPECT_EQ(desktop.texts(), (std::vector<std::string>{"No differences found"}));
    EXPECT_EQ(desktop.boxes[0].icon, shell::BoxIcon::Information);
    EXPECT_TRUE(viewer.shown.empty());
    EXPECT_FALSE(page.compareFoundDifferences);

    changeTheBoard();
    // The "No differences found" box of the first compare would otherwise make expectNoMessages
    // fail.
    desktop.boxes.clear();
    EXPECT_EQ(page.onCompare(), 1);
    expectNoMessages();
    EXPECT_TRUE(page.compareFoundDifferences);
    // The generator's error file, the ECO and the difference report beside the export.
    ASSERT_EQ(viewer.shown.size(), 3u);
    EXPECT_EQ(viewer.shown[0], world.file("deltanet.err"));
    // Only the extension is checked, as the rest of this name is not fixed by the test.
    EXPECT_EQ(viewer.shown[1].substr(viewer.shown[1].size() - 4), ".eco");
    // The first compare's export was removed after it, so its name is free again.
    EXPECT_EQ(viewer.shown[2], world.workspace.paths().boards + "/top01.dif");
    // The name "top" ends in no digit, so UniqueFileName counts from 01. Had the first export
    // stayed, the second would have become top02.asc and its report top02.dif. This line checks
    // that the second export is removed too.
    EXPECT_FALSE(platform::fileExists(world.workspace.paths().boards + "/top01.asc"));
    EXPECT_NE(test::readFile(viewer.shown[1]).find("RENPART"), std::string::npos);
    EXPECT_EQ(shell::StatusText(), "");
    // Neither tool changed.
    EXPECT_EQ(componentNames(world.boardDesign()), (std::vector<std::string>{"R5", "U1"}));
}

TEST_F(AnnotationTest, ARoundTripEndsWithNoDifferences) {
    ASSERT_EQ(forward(kCreatePcb, true, true, true), 1);
    changeTheBoard();
    ASSERT_EQ(backward(kNetlistComparison, true), 1);
    ASSERT_EQ(forward(kUpdatePcb, true, true, true), 1);
    // With no box open up to here, the single text expected below must come from the compare.
    expectNoMessages();
    EXPECT_EQ(page.onCompare(), 1);
    EXPECT_EQ(desktop.texts(), (std::vector<std::string>{"No differences found"}));
    // The board keeps R5: the rename went into the schematic, so the update did not turn it back
    // into R1.
    EXPECT_EQ(componentNames(world.boardDesign()), (std::vector<std::string>{"R5", "U1"}));
}

TEST_F(AnnotationTest, CommandsNeedTheConfigurationFileAndCancelRunsNothing) {
    page.configuration.clear();
    EXPECT_EQ(page.onForward(), 0);
    EXPECT_EQ(desktop.texts(),
              (std::vector<std::string>{"Forward/Backward configuration file not defined"}));
    // The command stops before the dialog is opened, not after the user has made the choices.
    EXPECT_EQ(window.forwardDialogs, 0);

    page.configuration = world.configuration;
    // A script that returns false plays the user pressing Cancel.
    window.forwardScript = [](ForwardDialogModel&) { return false; };
    EXPECT_EQ(page.onForward(), 0);
    EXPECT_EQ(window.forwardDialogs, 1);
    EXPECT_TRUE(desktop.progress.empty());
    EXPECT_TRUE(world.boardDesign().components.empty());
}

TEST_F(AnnotationTest, ChooseEcoFileAsksForAnotherWhenTheBoardHasNone) {
    const std::string other = world.dir.file("old.eco");
    test::writeFile(other, "*QVECO* V1\n*END*\n");
    // One run of the question: the answer to the box, the file picked in the prompt (nullopt:
    // cancelled), the expected result and the expected number of prompts.
    struct Case {
        int answer;
        std::optional<std::string> picked;
        int result;
        size_t prompts;
    };
    // Answering No asks for no file; Yes with a cancelled prompt gives 0 as well; only Yes with a
    // picked file gives 1 and fills the path.
    for (const Case& c :
         {Case{shell::kIdNo, std::nullopt, 0, 0}, Case{shell::kIdYes, std::nullopt, 0, 1},
          Case{shell::kIdYes, other, 1, 1}}) {
        desktop.boxes.clear();
        desktop.prompts.clear();
        desktop.answers = {c.answer};
        // Assigning replaces the list, so the result that the No case leaves unused cannot slip
        // into the next case.
        desktop.promptResults = {c.picked};
        std::string path;
        EXPECT_EQ(workflows::ChooseEcoFile(app.workflowHost(), path), c.result);
        const std::string beside = world.workspace.paths().boards + "/top.eco";
        EXPECT_EQ(desktop.texts(),
                  (std::vector<std::string>{"Could not find \"" + beside +
                                            "\" file.\nDo you want to use some previously "
                                            "created?"}));
        ASSERT_EQ(desktop.prompts.size(), c.prompts);
        if (c.prompts) {
            // The prompt proposes the full path, folder included, so the initial directory stays
            // empty.
            EXPECT_EQ(desktop.prompts[0].request.fileName, beside);
            EXPECT_EQ(desktop.prompts[0].request.initialDirectory, "");
        }
        if (c.result) {
            EXPECT_EQ(path, other);
        }
    }
}

// The dialogs' controls, without running anything.
TEST_F(AnnotationTest, ForwardDialogForcesCreatePcbWhenThereIsNoBoardToUpdate) {
    app.forwardDesignMode = kUpdatePcb;
    app.forwardPassNetlist = 1;
    app.forwardPassDesignRules = 1;
    app.forwardPassLibraryParts = 0;
    ForwardDialogModel dialog(app);
    dialog.initialize();
    EXPECT_FALSE(dialog.createPcb);
    EXPECT_TRUE(dialog.updatePcbEnabled);

    struct Case {
        std::string pcbPath;
        int connected;
    };
    // Either condition is enough to rule out an update: connected but with no board path, or not
    // connected and with a path to a file that does not exist.
    for (const Case& c : {Case{"", 1}, Case{world.dir.file("none.pcb"), 0}}) {
        app.layout().pcbPath = c.pcbPath;
        const int was = app.layout().connected;
        // The flag is changed only while initialize() reads it. Afterwards it again matches the
        // connection the fixture really made.
        app.layout().connected = c.connected;
        dialog.initialize();
        app.layout().connected = was;
        EXPECT_TRUE(dialog.createPcb) << c.pcbPath;
        EXPECT_FALSE(dialog.updatePcbEnabled) << c.pcbPath;
    }

    EXPECT_TRUE(dialog.designRulesEnabled);
    EXPECT_TRUE(dialog.passDesignRules);
    // Dropping the netlist takes the design rules with it, and with no choice left OK is disabled.
    // Library parts alone are enough to enable it again.
    dialog.passNetlist = false;
    dialog.updateEnabling();
    EXPECT_FALSE(dialog.passDesignRules);
    EXPECT_FALSE(dialog.designRulesEnabled);
    EXPECT_FALSE(dialog.okEnabled);
    dialog.passLibraryParts = true;
    dialog.updateEnabling();
    EXPECT_TRUE(dialog.okEnabled);
}

TEST_F(AnnotationTest, BackwardDialogOffersTheComparisonOnlyWithABoard) {
    app.backwardEcoSource = kNetlistComparison;
    app.backwardPassNetlist = 0;
    app.backwardPassDesignRules = 1;
    BackwardDialogModel dialog(app);
    dialog.initialize();
    EXPECT_TRUE(dialog.netlistComparisonEnabled);
    EXPECT_FALSE(dialog.useExistingEco);
    // The saved setting was 1, but without the netlist initialize() itself clears it; no call of
    // updateEnabling is needed.
    EXPECT_FALSE(dialog.passDesignRules);
    EXPECT_FALSE(dialog.designRulesEnabled);
    EXPECT_FALSE(dialog.okEnabled);

    // The connected flag is left alone: losing the board path is enough to disable the comparison
    // and move the choice to the existing ECO.
    app.layout().pcbPath.clear();
    dialog.initialize();
    EXPECT_FALSE(dialog.netlistComparisonEnabled);
    EXPECT_TRUE(dialog.useExistingEco);
}

TEST_F(AnnotationTest, ForwardOkKeepsTheChoicesAndStaysOpenWhenTheLayoutCannotBeReached) {
    page.onLayoutConnect();  // disconnect
    ASSERT_EQ(app.layout().connected, 0);
    world.workspace.layoutHost().stop();
    world.workspace.layoutHost().uninstall();
    ForwardDialogModel dialog(app);
    dialog.initialize();
    dialog.createPcb = true;
    dialog.passNetlist = true;
    dialog.passLibraryParts = true;
    dialog.updateEnabling();
    // False keeps the dialog open. The library parts choice is stored all the same, and no
    // progress window appears because the workflow did not start.
    EXPECT_FALSE(dialog.ok());
    EXPECT_EQ(dialog.result, 0);
    EXPECT_EQ(app.forwardPassLibraryParts, 1);
    EXPECT_TRUE(desktop.progress.empty());
}

}  // namespace
}  // namespace qv::app
