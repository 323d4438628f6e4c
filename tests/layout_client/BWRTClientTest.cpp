// The layout client against the simulated layout application: connecting in its different
// situations, the supported-application check, the save question, disconnecting (also when the
// application has gone), its events, reading and setting the selection, and the references it
// takes.

#include <gtest/gtest.h>

#include <filesystem>

#include "crossprobe/CrossTable.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/LayoutHost.h"
#include "platform/Assert.h"
#include "platform/Files.h"
#include "shell/StatusLine.h"
#include "support/FakeDesktop.h"
#include "support/ProbeWorld.h"

namespace qv::layout_client {
namespace {

using crossprobe::SelectionList;
using test::FakeDesktop;
using test::ProbeWorld;

// Plays the program's side of the client in these tests. What the client asks is answered from
// plain fields a test can set at will, and what the client reports is counted or kept, so a test
// can check which events were passed on and which were held back.
class RecordingHost : public LayoutHost {
  public:
    crossprobe::CrossTable& crossTable() override { return table; }
    int layoutSelectionInProgress() const override { return layoutFlag; }
    int placementSelectionInProgress() const override { return placementFlag; }
    bool schematicConnected() const override { return schematic; }
    bool selectionActionsHasWindow() const override { return true; }
    // Only the latest lines are kept, since each call replaces the ones before.
    void showLayoutSelection(const std::vector<std::string>& lines) override { shown = lines; }
    bool componentPlacementHasWindow() const override { return placementShown; }
    void layoutSelectionChanged() override { ++passes; }
    void layoutPositionsChanged() override { ++refreshes; }
    void layoutDocumentSaved(const std::string& path) override { savedPath = path; }
    // The count goes up before the hook runs, so it is right even when the hook calls back into
    // the client. The hook is empty in most tests, and calling an empty std::function would throw,
    // hence the check.
    void layoutApplicationGone() override {
        ++gone;
        if (onGone) {
            onGone();
        }
    }

    crossprobe::CrossTable table;
    int layoutFlag = 0;
    int placementFlag = 0;
    // The schematic side counts as connected and the placement page as shown from the start, so
    // events pass through unless a test turns one of these off.
    bool schematic = true;
    bool placementShown = true;
    std::vector<std::string> shown;
    int passes = 0;
    int refreshes = 0;
    std::string savedPath;
    int gone = 0;
    std::function<void()> onGone;
};

class BWRTClientTest : public ::testing::Test {
  protected:
    ProbeWorld world;
    FakeDesktop desktop;
    RecordingHost host;
    // Must stay below `host`, which it is built with. Members are destroyed in reverse order, so
    // the client goes first, while the host, the desktop and the world are still there.
    BWRTClient client{host};
};

TEST_F(BWRTClientTest, SupportedApplications) {
    struct Case {
        const char* name;
        const char* version;
        int supported;
    };
    // "10.1" is the telling version: compared as text it would come before "3.0", so it passes
    // only if the major number is compared as a number. "3" shows that the minor part may be
    // missing. The last two rows have a good version and fail on the name alone, by a trailing
    // space and by letter case.
    const Case cases[] = {
        {"TROX Boardwright", "3.0", 1},  {"TROX Boardwright", "10.1", 1},
        {"TROX Boardwright", "3", 1},    {"TROX Boardwright", "2.9", 0},
        {"TROX Boardwright ", "3.2", 0}, {"trox boardwright", "3.2", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BWRTClient::isSupportedApplication(c.name, c.version), c.supported)
            << c.name << " " << c.version;
    }
}

// Connecting in each situation the layout application can be in.
TEST_F(BWRTClientTest, ConnectScenarios) {
    struct Case {
        const char* name;
        bool running;
        std::string version;
        std::string pcbPath;
        std::string pcbPathAfter;
        bool newInstance;  // a new application was started
    };
    std::string upper = world.boardPath;
    // The path ends in "top.pcb", seven characters, so size() - 7 is where the file name starts.
    // Three letters are replaced and ".pcb" and the folder stay as they are, which gives the same
    // design spelt in another case.
    upper.replace(upper.size() - 7, 3, "TOP");
    const Case cases[] = {
        {"running with that design, in another case: attached only", true, "3.2", upper, upper,
         false},
        {"empty path: the running design is taken over", true, "3.0", "", world.boardPath, false},
        {"an unsupported version is passed over: a new one starts", true, "2.9", world.boardPath,
         world.boardPath, true},
        {"not running, empty path: started, nothing opened", false, "", "", "", true},
    };
    // One client serves all the cases, so each must end disconnected and with the application
    // stopped, or the next would start from its leftovers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.running) {
            world.startLayout().version = c.version;
        } else {
            world.layout.stop();
        }
        // Counted after the application is up but before the client connects. The application's
        // own objects are thus included, and a difference after disconnecting can only come from
        // references the client took.
        int live = boardwright::Application::liveObjects();
        client.pcbPath = c.pcbPath;
        ASSERT_EQ(client.connect(), 1);
        boardwright::Application* now = world.layout.running();
        ASSERT_NE(now, nullptr);
        // A started application has the default version, and no design open.
        if (c.newInstance) {
            // In the unsupported case the application started above was set to 2.9, so reading 3.2
            // here shows that the running one is no longer that one.
            EXPECT_EQ(now->version, "3.2");
        }
        // An empty path is filled in from the design found open, while a path that names the open
        // design in another case keeps the caller's spelling.
        EXPECT_EQ(client.pcbPath, c.pcbPathAfter);
        EXPECT_TRUE(now->visible);
        EXPECT_NE(client.appCookie(), 0u);
        // The document's events need a document.
        EXPECT_EQ(client.docCookie() != 0, now->activeDocument() != nullptr);
        EXPECT_EQ(client.connected, 1);
        EXPECT_TRUE(desktop.boxes.empty());
        EXPECT_EQ(client.disconnect(), 1);
        EXPECT_EQ(client.connected, 0);
        // Every reference taken is given back (a started application holds its own).
        if (!c.newInstance) {
            EXPECT_EQ(boardwright::Application::liveObjects(), live);
        }
        world.layout.stop();
    }
}

TEST_F(BWRTClientTest, SaveQuestionBeforeTheDesignIsReplaced) {
    // A real file under a second path, so connecting has to replace the open design and finds
    // something to open.
    std::string other = world.boards + "/other.pcb";
    test::writeFile(other, test::kTopBoard);
    struct Case {
        const char* name;
        bool untitled;
        int answer;
        std::optional<std::string> saveAs;
        int result;
        bool saved;
    };
    const Case cases[] = {
        {"Cancel keeps everything", false, shell::kIdCancel, std::nullopt, 0, false},
        {"No replaces without saving", false, shell::kIdNo, std::nullopt, 1, false},
        {"Yes saves, then replaces", false, shell::kIdYes, std::nullopt, 1, true},
        {"Yes on an untitled design asks for a name", true, shell::kIdYes,
         world.boards + "/named.pcb", 1, true},
        {"and cancelling that prompt cancels", true, shell::kIdYes, std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boardwright::Application& application = world.startLayout(!c.untitled);
        if (c.untitled) {
            application.newBoard();
        }
        // Held across the connect below: once the design is replaced, activeDocument() gives
        // other.pcb, and whether the old one was saved can only be read from here.
        auto modified = application.activeDocument();
        modified->modified = true;
        desktop.boxes.clear();
        desktop.prompts.clear();
        desktop.answers = {c.answer};
        desktop.promptResults = {c.saveAs};
        client.pcbPath = other;
        EXPECT_EQ(client.connect(), c.result);
        ASSERT_EQ(desktop.boxes.size(), 1u);
        EXPECT_EQ(desktop.boxes[0].text, "Remote PCB documet is modified\nDo you want to save it?");
        // The flag was set by hand above, so finding it cleared means the design was saved. With
        // No it stays set although the design has been replaced.
        EXPECT_EQ(!modified->modified, c.saved);
        if (c.untitled) {
            ASSERT_EQ(desktop.prompts.size(), 1u);
            EXPECT_EQ(desktop.prompts[0].request.fileName, "default.pcb");
            EXPECT_EQ(desktop.prompts[0].request.title, "File Save As");
            EXPECT_EQ(desktop.prompts[0].request.initialDirectory, application.saveAsDirectory);
        }
        // After a cancel connect() has returned 0, so there is no connection to end.
        if (c.result == 1) {
            EXPECT_EQ(application.activeDocument()->path, other);
            client.disconnect();
        }
        world.layout.stop();
    }
}

TEST_F(BWRTClientTest, OpeningByPath) {
    world.startLayout();
    // A path that does not exist is opened as a new design and written at once, under its
    // full form.
    platform::setCurrentDirectory(world.boards);
    client.pcbPath = "fresh.pcb";
    ASSERT_EQ(client.connect(), 1);
    EXPECT_EQ(client.pcbPath, world.boards + "/fresh.pcb");
    EXPECT_TRUE(platform::fileExists(world.boards + "/fresh.pcb"));
    client.disconnect();

    // A pattern matching several files opens the first, without saving it under the pattern.
    test::writeFile(world.boards + "/a1.pcb", test::kTopBoard);
    // Both names fit "a?.pcb", so the pattern is ambiguous and the choice of a1.pcb can be seen.
    test::writeFile(world.boards + "/a2.pcb", test::kTopBoard);
    client.pcbPath = world.boards + "/a?.pcb";
    ASSERT_EQ(client.connect(), 1);
    EXPECT_EQ(world.layout.running()->activeDocument()->path, world.boards + "/a1.pcb");
    EXPECT_EQ(client.pcbPath, world.boards + "/a?.pcb");
    EXPECT_FALSE(platform::fileExists(world.boards + "/a?.pcb"));
    client.disconnect();
}

TEST_F(BWRTClientTest, DisconnectGuardsAndTheApplicationGone) {
    boardwright::Application& application = world.startLayout();
    ASSERT_EQ(client.connect(), 1);

    // A disconnect started while one is at work is refused.
    std::vector<std::string> reports;
    // The hook catches the report so that the test can read it. It refers to the local `reports`,
    // so the previous hook has to be back before the test ends.
    platform::AssertHook previous =
        platform::setAssertHook([&](const std::string& line) { reports.push_back(line); });
    // Set by hand to put the client in the state a nested call would meet. It must go back to 0,
    // or the real disconnect further down would be refused too.
    client.disconnecting = 1;
    EXPECT_EQ(client.disconnect(), 0);
    client.disconnecting = 0;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Recursive call to disconnect"), std::string::npos);
    platform::setAssertHook(previous);

    // The application goes away: the failure is shown on the status line and the client counts
    // as disconnected.
    int live = boardwright::Application::liveObjects();
    application.gone = true;
    EXPECT_EQ(client.disconnect(), 1);
    EXPECT_EQ(client.connected, 0);
    EXPECT_EQ(client.disconnecting, 0);
    // Searching from position 0 backwards can only match at the very start, so this checks the
    // prefix.
    EXPECT_EQ(shell::StatusText().rfind("OLE exception: ", 0), 0u);
    EXPECT_NE(shell::StatusText().find("(800706ba)"), std::string::npos);
    // `live` was counted while connected, so this asks only that the failed disconnect leaves no
    // more objects than before.
    EXPECT_LT(boardwright::Application::liveObjects(), live + 1);
}

TEST_F(BWRTClientTest, EventsOfTheApplicationAndTheDocument) {
    boardwright::Application& application = world.startLayout();
    ASSERT_EQ(client.connect(), 1);
    auto document = application.activeDocument();

    // Save under a new name: the path follows.
    ASSERT_TRUE(application.saveAs(*document, world.boards + "/renamed.pcb"));
    EXPECT_EQ(client.pcbPath, world.boards + "/renamed.pcb");
    EXPECT_EQ(host.savedPath, client.pcbPath);

    // Selection changes pass on unless the program selects itself or the schematic side is
    // not connected.
    application.userSelect(boardwright::kKindComponent, {"U1"});
    EXPECT_EQ(host.passes, 1);
    // Each condition is put back before the next is tried, so each has to hold back its own event.
    // The count stays at 1 through both.
    host.layoutFlag = 1;
    application.userSelect(boardwright::kKindComponent, {"R1"});
    host.layoutFlag = 0;
    host.schematic = false;
    application.userSelect(boardwright::kKindComponent, {"U1"});
    host.schematic = true;
    EXPECT_EQ(host.passes, 1);

    // Moves rebuild the placement page, with its three skips.
    ASSERT_TRUE(application.placeComponent(*document, "R1", 10, 20, designdata::Side::Top, 0));
    EXPECT_EQ(host.refreshes, 1);
    // First a move while the program itself is placing, then a change while the page has no
    // window. Neither adds to the one refresh counted above.
    host.placementFlag = 1;
    ASSERT_TRUE(application.placeComponent(*document, "R1", 30, 20, designdata::Side::Top, 0));
    host.placementFlag = 0;
    host.placementShown = false;
    ASSERT_TRUE(application.unplaceComponent(*document, "R1"));
    EXPECT_EQ(host.refreshes, 1);

    // Another design opened, and quitting: the program lets go.
    application.openBoard(world.boardPath);
    EXPECT_EQ(host.gone, 1);
    // Disconnects from inside the client's own notification, while quit() is still running.
    host.onGone = [&] { client.disconnect(); };
    application.quit();
    EXPECT_EQ(host.gone, 2);
    EXPECT_EQ(client.connected, 0);
}

TEST_F(BWRTClientTest, SelectionReadAndSet) {
    boardwright::Application& application = world.startLayout();
    ASSERT_EQ(client.connect(), 1);
    auto document = application.activeDocument();
    application.userSelect(boardwright::kKindComponent, {"U1", "R1"});
    application.userSelect(boardwright::kKindNet, {"CLK"});

    SelectionList list;
    // Two components and one net make 3. Components come first in the list, so the net is at index
    // 2.
    EXPECT_EQ(client.getSelection(list), 3);
    EXPECT_EQ(shell::StatusText(),
              "Boardwright selection received: 2 component(s), 1 net(s), 0 pin(s).");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "U1");
    EXPECT_EQ(list[0].schematicType, 7);
    EXPECT_EQ(list[2].name, "CLK");
    EXPECT_EQ(list[2].layoutKind, 2);

    // Also leaves the document empty, so what is found selected later comes from selectItems()
    // alone.
    client.clearSelection();
    EXPECT_TRUE(document->selection.empty());

    // Schematic items selected by their layout names; unknown names skipped.
    ASSERT_TRUE(host.table.load(world.project + "/top.PXR"));
    // Loaded before selectItems(), which needs the table to turn schematic names into layout
    // names: $2I1 becomes U1, and the pin $1I2.2 becomes R1.2. $9I9 has no counterpart and is
    // dropped without stopping the items after it.
    SelectionList schematic;
    schematic.append({1, 7, "$2I1", "", 2, 0});
    schematic.append({1, 7, "$9I9", "", 9, 0});
    schematic.append({2, 5, "N$3", "", 1, 1});
    schematic.append({3, 12, "$1I2.2", "", 1, 0});
    client.selectItems(schematic);
    EXPECT_EQ(document->selection.components, (std::vector<std::string>{"U1"}));
    EXPECT_EQ(document->selection.nets, (std::vector<std::string>{"N3"}));
    EXPECT_EQ(document->selection.pins, (std::vector<std::string>{"R1.2"}));
    EXPECT_EQ(host.shown, (std::vector<std::string>{"Comp: U1", "Net: N3", "Pin: R1.2"}));
    client.disconnect();
}

}  // namespace
}  // namespace qv::layout_client
