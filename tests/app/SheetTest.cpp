// The main sheet and its Documents page, with the simulated schematic editor: the pages and
// the connection line following the connection state, the schematic Connect/Disconnect
// command, the command buttons, Browse, the configuration check, and the editor's shutdown.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "platform/Profile.h"
#include "shell/AppPaths.h"
#include "shell/StatusLine.h"
#include "support/FakeDesktop.h"
#include "support/FakeMainWindow.h"
#include "support/SchematicWorld.h"

namespace qv::app {
namespace {

using test::FakeDesktop;
using test::FakeMainWindow;
using test::SchematicWorld;

// The member order matters: the sheet is built on app and page is bound into the sheet, so each
// must follow the object it uses. The constructor body runs once all of them exist, which is why
// it can hand the app pointers to the window and the sheet.
class SheetTest : public ::testing::Test {
  protected:
    SheetTest() {
        shell::setSettingsFilePath(world.dir.file("quorvane.ini"));
        app.attachMainWindow(&window, &sheet);
    }
    // This body runs before any member is destroyed, so the app drops its two pointers while the
    // window and the sheet are still alive. The paths are set through free functions and outlast
    // the fixture; clearing them keeps one test's temporary files out of the next.
    ~SheetTest() override {
        app.attachMainWindow(nullptr, nullptr);
        shell::setSettingsFilePath({});
        shell::setNetlistConfigurationPath({});
    }

    // Builds a new Profile on the current settings path at each call, so no test holds one across
    // the writes the models make themselves.
    platform::Profile settings() { return platform::Profile(shell::settingsFilePath()); }

    SchematicWorld world;
    FakeDesktop desktop;
    FakeMainWindow window;
    CQuorvaneApp app;
    SheetModel sheet{app};
    ConnectPageModel& page = sheet.documents();
};

TEST_F(SheetTest, InitialisationRestoresThePositionAndConnectsAsAsked) {
    // Settings and command line are in place before initialize(), because that call is what
    // applies them. Until then the sheet has the Documents page alone.
    settings().write("Dialog_Parameters", "Dialog_Normal_Rectangle", "100 200 700 600");
    settings().write("Documents", "Fwd_Bck_Configuration_Document", "/x/fb.cfg");
    world.startEditor();
    app.setCommandLine(ParseQuorvaneCommandLine({"-VD"}));

    EXPECT_EQ(sheet.pages(), (std::vector<Page>{Page::Documents}));
    sheet.initialize(window);
    EXPECT_EQ(sheet.pages(), (std::vector<Page>{Page::Documents, Page::Library}));
    EXPECT_EQ(sheet.tabText()[0], "Documents");
    EXPECT_EQ(sheet.tabText()[1], "Library");
    // Only the corner is applied; the window keeps its size.
    EXPECT_EQ(window.moves, (std::vector<std::pair<long, long>>{{100, 200}}));
    EXPECT_EQ(page.configuration, "/x/fb.cfg");
    // "-vd" clicked the schematic Connect button.
    EXPECT_EQ(app.schematic().connected, 1);
    EXPECT_EQ(page.schematic.text, world.topPath());
    EXPECT_EQ(sheet.connectionLine(), "Connected with ViewDraw");

    // The window has moved since start-up, so the saved value must come from its rectangle at
    // destroy() and not from the text read earlier: {10, 20, 610, 420} becomes "10 20 610 420".
    // The same call ends the schematic connection.
    window.rect = WindowRect{10, 20, 610, 420};
    sheet.destroy();
    EXPECT_EQ(app.schematic().connected, 0);
    EXPECT_EQ(settings().getString("Dialog_Parameters", "Dialog_Normal_Rectangle", ""),
              "10 20 610 420");
}

TEST_F(SheetTest, SchematicConnectAndDisconnect) {
    world.startEditor();
    sheet.initialize(window);

    // A named file that does not exist: message 115, nothing connected.
    page.schematic.text = world.project + "/SCH/none.1";
    page.onSchematicConnect();
    EXPECT_EQ(app.schematic().connected, 0);
    // An assertion that stops the test, since the next line indexes the first text.
    ASSERT_EQ(desktop.texts().size(), 1u);
    EXPECT_EQ(desktop.texts()[0], "Could not find file \"" + world.project + "/SCH/none.1\"");

    // With an empty box the command connects to the running editor and fills in the path of its
    // top schematic itself.
    page.schematic.text.clear();
    page.onSchematicConnect();
    EXPECT_EQ(app.schematic().connected, 1);
    EXPECT_EQ(page.schematic.text, world.topPath());
    EXPECT_TRUE(page.schematic.readOnly);
    EXPECT_FALSE(page.schematic.browseEnabled);
    EXPECT_EQ(page.schematic.connectCaption, "Disconnect");
    EXPECT_EQ(sheet.connectionLine(), "Connected with ViewDraw");
    EXPECT_EQ(shell::StatusText(), "");
    // The schematic box is now read-only, and the field to focus is the layout one.
    EXPECT_EQ(page.focusField(), DocumentField::Layout);

    // The same handler serves both captions: called while connected, it disconnects, and the box,
    // Browse and the caption go back to their earlier state.
    page.onSchematicConnect();
    EXPECT_EQ(app.schematic().connected, 0);
    EXPECT_FALSE(page.schematic.readOnly);
    EXPECT_TRUE(page.schematic.browseEnabled);
    EXPECT_EQ(page.schematic.connectCaption, "Connect");
    EXPECT_EQ(sheet.connectionLine(), "");
    EXPECT_EQ(app.crossTable().isLoaded(), 0u);
}

TEST_F(SheetTest, CommandButtonsFollowTheConnectionAndTheLibrary) {
    world.startEditor();
    sheet.initialize(window);
    // Forward needs both a connection and a library name. It is checked in three states: neither,
    // connected without a name, and both. The name is set on the app, not the page, so activate()
    // is called again before the last check.
    page.activate();
    EXPECT_FALSE(page.forwardEnabled);

    page.onSchematicConnect();
    EXPECT_FALSE(page.forwardEnabled);  // no library name yet
    app.setLibraryName("/libs/main");
    page.activate();
    EXPECT_TRUE(page.forwardEnabled);
    // Compare and Backward need the layout application as well.
    EXPECT_FALSE(page.compareEnabled);
    EXPECT_FALSE(page.backwardEnabled);
    // The cross-probing pages need both tools.
    EXPECT_EQ(sheet.pages().size(), 2u);
}

TEST_F(SheetTest, EditorShutdownDisconnectsThroughTheDocumentsPage) {
    viewdraw::Editor& editor = world.startEditor();
    sheet.initialize(window);
    page.onSchematicConnect();
    // Without a live connection the checks after the shutdown would pass for the wrong reason.
    ASSERT_EQ(app.schematic().connected, 1);

    // Nothing calls the page here: the editor's own shutdown brings the Documents page to the
    // front, once, and leaves the page as a manual disconnect would.
    editor.shutdown();
    EXPECT_EQ(window.activated, (std::vector<Page>{Page::Documents}));
    EXPECT_EQ(app.schematic().connected, 0);
    EXPECT_EQ(page.schematic.connectCaption, "Connect");
    EXPECT_EQ(sheet.connectionLine(), "");
}

TEST_F(SheetTest, SelectionIsListedWhileTheSelectionActionsPageHasAWindow) {
    viewdraw::Editor& editor = world.startEditor();
    sheet.initialize(window);
    page.onSchematicConnect();

    // The page has no window yet, so this selection leaves its list empty.
    editor.userSelect({{viewdraw::kTypeComponent, "$1I2", "", "", 0}});
    EXPECT_EQ(sheet.selectionActions().viewDrawSelections.count(), 0);
    window.pagesWithWindow.insert(Page::SelectionActions);
    // The net is passed first but listed second. Its sheet number 1 appears in the text, while the
    // component's 0 is left out.
    editor.userSelect(
        {{viewdraw::kTypeNet, "", "", "CLK", 1}, {viewdraw::kTypeComponent, "$1I2", "", "", 0}});
    EXPECT_EQ(sheet.selectionActions().viewDrawSelections.lines(),
              (std::vector<std::string>{"Comp: $1I2", "Net: CLK (Sheet 1)"}));
}

TEST_F(SheetTest, BrowseAndConfigurationCheck) {
    sheet.initialize(window);
    // Written after initialize(), so the prompt's starting name shows that Browse reads the
    // setting when it is called.
    settings().write("Documents", "ViewDraw_Document", "/last/top.1");
    // An empty result stands for a cancelled prompt, which must leave the box as it was.
    desktop.promptResults.push_back(std::nullopt);
    page.onBrowse(DocumentField::Schematic);
    ASSERT_EQ(desktop.prompts.size(), 1u);
    EXPECT_EQ(desktop.prompts[0].request.fileName, "/last/top.1");
    EXPECT_EQ(desktop.prompts[0].request.title, "Open ViewDraw Schematic");
    EXPECT_EQ(page.schematic.text, "");

    std::string cfg = world.dir.file("fb.cfg");
    desktop.promptResults.push_back(cfg);
    page.onBrowse(DocumentField::Configuration);
    EXPECT_EQ(page.configuration, cfg);
    // Kept relative to the settings file's folder, which holds it; read back as the full path.
    EXPECT_EQ(settings().getString("Documents", "Fwd_Bck_Configuration_Document", ""), "fb.cfg");
    page.initialize();
    EXPECT_EQ(page.configuration, cfg);

    struct Case {
        std::string box;
        bool exists;
        int result;
        std::string message;
    };
    // The order matters: the second case needs the file to be absent, and the third creates it
    // under the same name.
    const Case cases[] = {
        {"", false, 0, "Forward/Backward configuration file not defined"},
        {cfg, false, 0, "Could not find file \"" + cfg + "\""},
        {cfg, true, 1, ""},
    };
    for (const Case& c : cases) {
        // The desktop keeps its boxes between cases; clearing them makes boxes[0] belong to this
        // case.
        desktop.boxes.clear();
        if (c.exists) {
            test::writeFile(cfg, "[Netlist]\nUnits=MILS\n");
        }
        page.configuration = c.box;
        EXPECT_EQ(page.configurationCheck(), c.result);
        // The path is stored whatever the result, so the second case leaves the missing file's
        // name in place although the check returns 0.
        EXPECT_EQ(shell::netlistConfigurationPath(), c.box);
        EXPECT_EQ(desktop.boxes.empty() ? std::string() : desktop.boxes[0].text, c.message);
    }
}

}  // namespace
}  // namespace qv::app
