// The schematic client against the simulated editor: connecting in its different situations,
// saving and reloading, reading and setting the selection, the editor's events, and the
// references the client takes.

#include <gtest/gtest.h>

#include <filesystem>

#include "automation/AutomationError.h"
#include "crossprobe/CrossTable.h"
#include "platform/Assert.h"
#include "platform/Files.h"
#include "schematic_client/CVdEventSink.h"
#include "schematic_client/SchematicHost.h"
#include "schematic_client/VDClient.h"
#include "shell/StatusLine.h"
#include "support/FakeDesktop.h"
#include "support/SchematicWorld.h"
#include "viewdraw/Editor.h"

namespace qv::schematic_client {
namespace {

using crossprobe::SelectionItem;
using crossprobe::SelectionList;
using test::FakeDesktop;
using test::SchematicWorld;
using viewdraw::Selected;

// What the application does for the client, recorded.
class RecordingHost : public SchematicHost {
  public:
    crossprobe::CrossTable& crossTable() override { return table; }
    int schematicSelectionInProgress() const override { return flag; }
    void setSchematicSelectionInProgress(int value) override {
        flag = value;
        flagChanges.push_back(value);
    }
    bool selectionActionsHasWindow() const override { return pageShown; }
    void showSchematicSelection(const std::vector<std::string>& lines) override { shown = lines; }
    void schematicSelectionChanged(int parameter) override {
        passes.push_back(parameter);
        if (onPass) {
            onPass();
        }
    }
    void schematicEditorGone() override { ++editorGone; }

    crossprobe::CrossTable table;
    int flag = 0;
    std::vector<int> flagChanges;
    bool pageShown = true;
    std::vector<std::string> shown;
    std::vector<int> passes;
    std::function<void()> onPass;
    int editorGone = 0;
};

class VDClientTest : public ::testing::Test {
  protected:
    SchematicWorld world;
    FakeDesktop desktop;
    RecordingHost host;
    VDClient client{host};
};

// Connecting in each situation the editor can be in.
TEST_F(VDClientTest, ConnectScenarios) {
    struct Case {
        const char* name;
        bool running;
        bool openTop;
        std::string path;
        int result;
        int documentsAfter;  // -1: editor not running afterwards
    };
    const std::string top = world.topPath();
    std::string upper = top;
    upper.replace(upper.size() - 5, 3, "TOP");  // ".../SCH/TOP.1": the same file in other case
    const Case cases[] = {
        {"empty path takes the active document", true, true, "", 1, 1},
        {"empty path without a document", true, false, "", 0, 0},
        {"a path open already, in another case", true, true, upper, 1, 1},
        {"a path the editor opens", true, false, top, 1, 1},
        {"a path the editor cannot open", true, false, world.project + "/SCH/none.1", 0, 0},
        {"no editor running: one is started", false, false, top, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.running) {
            world.startEditor(c.openTop);
        } else {
            world.host.stop();
        }
        int before = viewdraw::Editor::liveObjects();
        ASSERT_EQ(client.connect(c.path), c.result);
        viewdraw::Editor* editor = world.host.running();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(static_cast<int>(editor->documents().size()), c.documentsAfter);
        if (c.result == 1) {
            EXPECT_EQ(client.schematicPath, top);
            EXPECT_EQ(client.workDir, world.project);
            EXPECT_TRUE(editor->visible);
            EXPECT_NE(client.adviseCookie(), 0u);
            EXPECT_NE(host.table.isLoaded(), 0u);
            EXPECT_EQ(client.disconnect(1), 1);
            EXPECT_EQ(host.table.isLoaded(), 0u);
        }
        // Every reference taken is given back, whether the connect succeeded or not.
        EXPECT_EQ(viewdraw::Editor::liveObjects(), before + (c.running ? 0 : 1));
        EXPECT_TRUE(desktop.boxes.empty());
        EXPECT_EQ(shell::StatusText(), c.result == 1 ? "Disconnecting sink..." : "");
        world.host.stop();
    }
}

// A client that goes while still connected (the program torn down without its exit) gives back
// its reference and its advice; the editor must not keep a sink of a client that is gone.
TEST_F(VDClientTest, ClientDestroyedWhileConnectedLeavesNothingBehind) {
    viewdraw::Editor& editor = world.startEditor();
    int before = viewdraw::Editor::liveObjects();
    {
        RecordingHost otherHost;
        VDClient other{otherHost};
        ASSERT_EQ(other.connect(""), 1);
        EXPECT_EQ(editor.events().connectionCount(), 1u);
    }
    EXPECT_EQ(editor.events().connectionCount(), 0u);
    EXPECT_EQ(viewdraw::Editor::liveObjects(), before);
}

TEST_F(VDClientTest, StartingTheEditorNeedsWdirAndInitialisesIt) {
    {
        test::ScopedEnv noWdir("WDIR", std::nullopt);
        EXPECT_EQ(client.connect(world.topPath()), 0);
        EXPECT_EQ(world.host.running(), nullptr);
    }
    ASSERT_EQ(client.connect(world.topPath()), 1);
    ASSERT_NE(world.host.running(), nullptr);
    EXPECT_EQ(world.host.running()->wdir, world.dir.path() + "/wdir");
    client.disconnect(1);
}

TEST_F(VDClientTest, ProjectFolderTest) {
    world.startEditor(false);
    // A folder whose name begins with the project's passes the test (only the text is
    // compared), and the editor opens the file of that name in the project's SCH folder.
    EXPECT_EQ(client.connect(world.project + "2/SCH/top.1"), 1);
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(client.schematicPath, world.topPath());
    client.disconnect(1);

    EXPECT_EQ(client.connect(world.dir.path() + "/elsewhere/top.1"), 0);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_NE(desktop.boxes[0].text.find("is not in the Viewlogic project path"),
              std::string::npos);
    EXPECT_EQ(desktop.boxes[0].caption, "Quorvane - Warning");

    // Without the registry key every path passes and the current folder stays where it is (the
    // editor then opens the file relative to it).
    std::filesystem::remove(world.dir.path() + "/registry.ini");
    world.host.install(world.dir.path() + "/viewdraw/viewdraw");
    world.startEditor(false);
    platform::setCurrentDirectory(world.project);
    VDClient fresh(host);
    EXPECT_EQ(fresh.getProjectDir(), std::optional<std::string>(""));
    desktop.boxes.clear();
    EXPECT_EQ(fresh.connect(world.dir.path() + "/elsewhere/SCH/top.1"), 1);
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_EQ(platform::currentDirectory(), world.project + "/");
    fresh.disconnect(1);
}

TEST_F(VDClientTest, MissingCrossReferenceIsReportedAndTheConnectionStands) {
    std::filesystem::remove(world.project + "/top.PXR");
    world.startEditor();
    EXPECT_EQ(client.connect(), 1);
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_NE(desktop.boxes[0].text.find("The Cross Reference file top.PXR does not yet exist"),
              std::string::npos);
    EXPECT_EQ(host.table.isLoaded(), 0u);
    client.disconnect(1);
}

TEST_F(VDClientTest, SaveAndReload) {
    viewdraw::Editor& editor = world.startEditor();
    ASSERT_EQ(client.connect(), 1);
    std::shared_ptr<viewdraw::Document> document = editor.activeDocument();

    // Unmodified: nothing written. Modified: written, and the flag cleared.
    std::filesystem::remove(world.project + "/SCH/top.2");
    EXPECT_EQ(client.saveDesign(), 1);
    EXPECT_FALSE(platform::fileExists(world.project + "/SCH/top.2"));
    document->modified = true;
    EXPECT_EQ(client.saveDesign(), 1);
    EXPECT_TRUE(platform::fileExists(world.project + "/SCH/top.2"));
    EXPECT_FALSE(document->modified);

    // A sheet rewritten outside the editor is read again; the result is that of the last
    // sheet reloaded, so a bad sheet 1 followed by a good sheet 2 still gives 1.
    std::string renamed = test::kTopSheet2;
    renamed.replace(renamed.find("$2I1 U1"), 7, "$2I1 U7");
    test::writeFile(world.project + "/SCH/top.2", renamed);
    test::writeFile(world.project + "/SCH/top.1", "not a sheet\n");
    EXPECT_EQ(client.reloadDesign(), 1);
    EXPECT_EQ(document->design.sheets[1].instances[0].refdes, "U7");
    EXPECT_EQ(document->design.sheets[0].instances[0].refdes, "U1");

    test::writeFile(world.project + "/SCH/top.2", "not a sheet either\n");
    EXPECT_EQ(client.reloadDesign(), 0);

    editor.closeDocument(document);
    EXPECT_EQ(client.saveDesign(), 0);
    EXPECT_EQ(client.reloadDesign(), 0);
    client.disconnect(1);
}

// A sheet its owner protected stops the editor's save before any sheet is written: the call
// fails with the editor's reason naming the sheet, which the client passes on as it is.
TEST_F(VDClientTest, AProtectedSheetFailsTheSaveAndNoSheetIsWritten) {
    namespace fs = std::filesystem;
    viewdraw::Editor& editor = world.startEditor();
    ASSERT_EQ(client.connect(), 1);
    std::shared_ptr<viewdraw::Document> document = editor.activeDocument();
    const std::string sheet1 = world.project + "/SCH/top.1";
    const std::string sheet2 = world.project + "/SCH/top.2";
    test::writeFile(sheet1, test::readFile(sheet1) + "\n");  // differs from what a save writes
    const std::string before1 = test::readFile(sheet1), before2 = test::readFile(sheet2);
    fs::permissions(sheet2, fs::perms::owner_write, fs::perm_options::remove);
    document->modified = true;
    try {
        client.saveDesign();
        ADD_FAILURE() << "the save went through";
    } catch (const automation::AutomationError& error) {
        EXPECT_EQ(error.description(), sheet2 + ": cannot be written (the file is read-only)");
    }
    EXPECT_EQ(test::readFile(sheet1), before1);
    EXPECT_EQ(test::readFile(sheet2), before2);
    EXPECT_TRUE(document->modified);
    fs::permissions(sheet2, fs::perms::owner_write, fs::perm_options::add);
    client.disconnect(1);
}

TEST_F(VDClientTest, GetSelectionNamesNetsOnceAndPinsWithTheirOwner) {
    viewdraw::Editor& editor = world.startEditor();
    ASSERT_EQ(client.connect(), 1);
    auto document = editor.activeDocument();

    // Sheet 1: both segments of CLK, a component, a pin, and a pin whose instance is gone.
    editor.userSelect({{viewdraw::kTypeNet, "", "", "CLK", 0},
                       {viewdraw::kTypeComponent, "$1I2", "", "", 0},
                       {viewdraw::kTypeNet, "", "", "CLK", 1},
                       {viewdraw::kTypePin, "$1I1", "3", "", 0},
                       {viewdraw::kTypePin, "$1I9", "1", "", 0}});
    SelectionList list;
    ASSERT_EQ(client.getSelection(list), 3);
    EXPECT_EQ(list[0].name, "CLK");
    EXPECT_EQ(list[0].schematicType, 5);
    EXPECT_EQ(list[0].layoutKind, 2);
    EXPECT_EQ(list[0].resolved, 1);
    EXPECT_EQ(list[0].sheet, 1);
    EXPECT_EQ(list[1].name, "$1I2");
    EXPECT_EQ(list[1].layoutKind, 1);
    EXPECT_EQ(list[2].name, "$1I1.3");
    EXPECT_EQ(list[2].layoutKind, 3);

    // Sheet 2: DATA has no pins, so its name comes from selecting its label.
    editor.activate(document, 1);
    editor.userSelect({{viewdraw::kTypeNet, "", "", "DATA", 0}});
    host.flagChanges.clear();
    host.passes.clear();
    ASSERT_EQ(client.getSelection(list), 1);
    EXPECT_EQ(list[0].name, "DATA");
    EXPECT_EQ(list[0].label, "DATA");
    EXPECT_EQ(list[0].resolved, 1);
    EXPECT_EQ(list[0].sheet, 2);
    // The label selection happened under the in-progress flag, so no pass started.
    EXPECT_EQ(host.flagChanges, (std::vector<int>{1, 0}));
    EXPECT_TRUE(host.passes.empty());
    client.disconnect(1);
}

TEST_F(VDClientTest, SelectItemModes) {
    viewdraw::Editor& editor = world.startEditor();
    ASSERT_EQ(client.connect(), 1);
    auto document = editor.activeDocument();
    auto documents = client.application().getObject(1);
    auto view = client.application().getObject(8);

    SelectionItem onSheet2{1, 7, "$2I1", "", 2, 0};
    SelectionItem onSheet1{1, 7, "$1I1", "", 1, 0};
    // Mode 0: the view only, which shows sheet 1.
    EXPECT_EQ(client.selectItem(documents, view, onSheet2, kSelectInView), 0);
    EXPECT_EQ(document->activeView, 0u);
    // Mode 1: found in the view, no search.
    EXPECT_EQ(client.selectItem(documents, view, onSheet1, kSelectOrSearch), 1);
    EXPECT_EQ(document->activeView, 0u);
    // Mode 1 and not in the view, and mode 2 always: a search of the design, which shows the
    // sheet it is on.
    EXPECT_EQ(client.selectItem(documents, view, onSheet2, kSelectOrSearch), 1);
    EXPECT_EQ(document->activeView, 1u);
    EXPECT_EQ(document->views[1].selection.size(), 1u);
    editor.activate(document, 0);
    EXPECT_EQ(client.selectItem(documents, view, onSheet1, kSelectSearchDesign), 1);
    // A pin goes by design, component and pin.
    SelectionItem pin{3, 12, "$2I1.5", "", 2, 0};
    EXPECT_EQ(client.selectItem(documents, view, pin, kSelectInView), 1);
    EXPECT_EQ(document->views[1].selection.back().pinNumber, "5");

    client.clearSelection();
    EXPECT_TRUE(document->views[1].selection.empty());
    documents.reset();
    view.reset();
    client.disconnect(1);
}

TEST_F(VDClientTest, SelectItemsSelectsCounterpartsAndShowsThem) {
    viewdraw::Editor& editor = world.startEditor();
    ASSERT_EQ(client.connect(), 1);
    auto document = editor.activeDocument();
    SelectionList layout;
    layout.append({1, 7, "R1", "", -1, 0});
    layout.append({1, 7, "U9", "", -1, 0});  // not in the cross reference: skipped
    layout.append({2, 5, "CLK", "", -1, 0});
    layout.append({1, 7, "U1", "", -1, 0});  // last: its instance on sheet 2 is searched for
    client.selectItems(layout);
    // CLK lies on two sheets, so its lines carry the sheet of each schematic item.
    EXPECT_EQ(host.shown,
              (std::vector<std::string>{"Comp: $1I2", "Net: CLK (Sheet 1)", "Net: CLK (Sheet 2)",
                                        "Comp: $1I1", "Comp: $2I1"}));
    EXPECT_EQ(document->views[0].selection.size(), 4u);  // R1, two CLK segments, U1 gate A
    EXPECT_EQ(document->views[1].selection.size(), 1u);  // U1 gate B, found by the search
    EXPECT_EQ(document->views[document->activeView].refreshes, 1);

    // Without the page's window nothing is listed.
    host.shown.clear();
    host.pageShown = false;
    client.selectItems(layout);
    EXPECT_TRUE(host.shown.empty());
    client.disconnect(1);
}

TEST_F(VDClientTest, EditorEvents) {
    viewdraw::Editor& editor = world.startEditor();
    ASSERT_EQ(client.connect(), 1);

    // A selection by the user starts a pass; a cleared selection does not.
    editor.userSelect({{viewdraw::kTypeComponent, "$1I1", "", "", 0}});
    EXPECT_EQ(host.passes, (std::vector<int>{0}));
    client.clearSelection();
    EXPECT_EQ(host.passes.size(), 1u);

    // A Select fired while the client's own selecting call runs is turned away.
    SelectionList layout;
    layout.append({1, 7, "R1", "", -1, 0});
    host.setSchematicSelectionInProgress(1);
    client.selectItems(layout);
    host.setSchematicSelectionInProgress(0);
    EXPECT_EQ(host.passes.size(), 1u);

    // Opening a document deactivates the view shown before: not a reason to disconnect.
    test::writeFile(world.project + "/SCH/other.1", "*QVSCH-SHEET* V1\nDESIGN other\nSHEET 1\n");
    auto other = editor.openDesign(world.project, "other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(host.editorGone, 0);
    // Closing one of two documents leaves one open; closing the last one lets go.
    editor.closeDocument(other);
    EXPECT_EQ(host.editorGone, 0);
    editor.closeDocument(editor.activeDocument());
    EXPECT_EQ(host.editorGone, 1);

    editor.shutdown();
    EXPECT_EQ(host.editorGone, 2);
    client.disconnect(1);
}

TEST_F(VDClientTest, EditorGoneMidCallRaisesTheAutomationError) {
    viewdraw::Editor& editor = world.startEditor();
    ASSERT_EQ(client.connect(), 1);
    editor.callsUntilGone = 2;
    SelectionList list;
    EXPECT_THROW(client.getSelection(list), automation::AutomationError);
    // Letting go of a gone editor still works: nothing is asked of it.
    EXPECT_EQ(client.disconnect(1), 1);
}

TEST_F(VDClientTest, NameBuilders) {
    world.startEditor(false);
    std::vector<std::string> reports;
    platform::AssertHook previous =
        platform::setAssertHook([&](const std::string& line) { reports.push_back(line); });
    EXPECT_EQ(client.getSCHFileName(world.project + "/SCH/top.1"), "SCH/top.1");
    EXPECT_EQ(client.getPXRFileName(world.project + "/SCH/top.1"), "top.PXR");
    EXPECT_EQ(client.getBareFileName("/a/b/top.1"), "top.1");
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(client.getPXRFileName("/elsewhere/SCH/top.2"), "top.PXR");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("getSCHFileName"), std::string::npos);
    platform::setAssertHook(previous);
}

}  // namespace
}  // namespace qv::schematic_client
