// An automation call that fails inside a command or an event handler of the window (a tool
// gone, a save the tool refuses) ends that handler with an error message giving its
// description; the window stays, later commands work and the settings are saved at exit.

#include <QCheckBox>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <string>

#include "SheetWindowTest.h"
#include "automation/AutomationError.h"
#include "platform/Profile.h"

namespace qv::gui::test {
namespace {

using app::Page;

class CommandFailureTest;

struct FailureCase {
    const char* name;
    // Connects the tools, makes one fail and runs the command or event that meets the failure.
    std::function<void(CommandFailureTest&)> fail;
    std::string message;  // what the message says
    // A failure that the command meets where it expects one (the design's save) is that
    // step's own warning; any other is the error of a failed command.
    bool ownWarning = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandFailureTest : public SheetWindowTest,
                           public ::testing::WithParamInterface<FailureCase> {
  public:
    using SheetWindowTest::app;
    using SheetWindowTest::click;
    using SheetWindowTest::connectBoth;
    using SheetWindowTest::documents;
    using SheetWindowTest::editor;
    using SheetWindowTest::layout;
    using SheetWindowTest::layoutWindow;
    using SheetWindowTest::page;
    using SheetWindowTest::schematicWindow;
    using SheetWindowTest::showPage;
    using SheetWindowTest::world;

    // Both tools connected, with a target library and a configuration file, so that every
    // command is offered; the options dialogs are confirmed as they come.
    void connectForCommands() {
        app.setLibraryName(world.dir.file("lib/main"));
        qv::test::writeFile(world.dir.file("fwd.cfg"), "");
        QTest::keyClicks(documents<QLineEdit>("configurationPath"), qs(world.dir.file("fwd.cfg")));
        connectBoth();
        window.setUnattended([](QWidget*, const QString&) {});
    }
};

std::string gone() {
    return automation::statusText(automation::status::kRpcServerUnavailable);
}

const FailureCase kCases[] = {
    {"ForwardWithTheSchematicEditorGone",
     [](CommandFailureTest& t) {
         t.connectForCommands();
         t.app.forwardPassLibraryParts = 0;
         t.editor->gone = true;
         t.click(t.documents<QPushButton>("forwardToPcb"));
     },
     gone(), true},
    {"CompareWhoseSchematicSaveFails",
     [](CommandFailureTest& t) {
         t.connectForCommands();
         // The changed design cannot be written: a folder stands where its second sheet goes.
         std::string sheet = t.world.project + "/SCH/top.2";
         std::filesystem::remove(sheet);
         std::filesystem::create_directories(sheet + "/in-the-way");
         t.editor->activeDocument()->modified = true;
         t.click(t.documents<QPushButton>("compareDesigns"));
     },
     "top.2", true},
    {"SelectionActionsPickWithTheSchematicEditorGone",
     [](CommandFailureTest& t) {
         t.connectBoth();
         t.layout->userSelect(boardwright::kKindComponent, {"U1"});
         t.showPage(Page::SelectionActions);
         t.editor->gone = true;
         auto* list = child<QListWidget>(t.page(Page::SelectionActions), "viewDrawSelections");
         ASSERT_GT(list->count(), 0);
         clickLine(list, 0);
         settle();
     },
     gone()},
    {"PlacementPageShownWithTheLayoutApplicationGone",
     [](CommandFailureTest& t) {
         t.connectBoth();
         t.layout->gone = true;
         t.showPage(Page::ComponentPlacement);
     },
     gone()},
    {"PlacementEventWhoseCallBackIntoTheLayoutApplicationFails",
     [](CommandFailureTest& t) {
         t.connectBoth();
         t.showPage(Page::ComponentPlacement);
         t.layoutWindow.refresh();
         pickRow(child<QTreeView>(&t.layoutWindow, "components"), "R1");
         settle();
         // R1 is placed; the page's rebuild on the event calls into the application, which
         // has gone by then.
         t.layout->callsUntilGone = 0;
         t.click(child<QPushButton>(&t.layoutWindow, "place"));
     },
     gone()},
    {"SchematicSelectionPassedToTheLayoutApplicationGone",
     [](CommandFailureTest& t) {
         t.connectBoth();
         t.layout->gone = true;
         t.schematicWindow.refresh();
         pickRow(child<QTreeView>(&t.schematicWindow, "components"), "$1I2");
         settle();
     },
     gone()},
};

TEST_P(CommandFailureTest, IsAnErrorMessageAndTheProgramGoesOn) {
    app::StartupOptions options;
    options.settingsFile = world.dir.file("quorvane.ini");
    options.runMainWindow = [this] {
        const size_t before = desktop.boxes.size();
        GetParam().fail(*this);
        ASSERT_EQ(desktop.boxes.size(), before + 1) << ::testing::PrintToString(desktop.texts());
        const shell::MessageBoxRequest& box = desktop.boxes.back();
        EXPECT_EQ(box.caption, GetParam().ownWarning ? "Quorvane - Warning" : "Quorvane - Error");
        EXPECT_EQ(box.icon,
                  GetParam().ownWarning ? shell::BoxIcon::Exclamation : shell::BoxIcon::Stop);
        EXPECT_NE(box.text.find(GetParam().message), std::string::npos) << box.text;

        // The window is still there and takes the next command: the layout application let
        // go from the Documents page, gone or not.
        EXPECT_TRUE(window.isVisible());
        showPage(Page::Documents);
        click(documents<QPushButton>("layoutConnect"));
        EXPECT_EQ(app.layout().connected, 0);
        EXPECT_EQ(documents<QPushButton>("layoutConnect")->text(), QStringLiteral("Connect"));
        app.showPlacedComponents = 1;
    };
    EXPECT_EQ(app.InitInstance(options), app::StartupResult::Completed);
    app.ExitInstance();
    // The settings were saved at exit, as always.
    EXPECT_EQ(platform::Profile(world.dir.file("quorvane.ini"))
                  .getInt("Placement_Actions", "Show_Placed_Components", -1),
              1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandFailureTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qv::gui::test
