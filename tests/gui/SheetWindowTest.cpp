// The main window as a person sees and uses it beside the two simulated tools' windows: the
// pages coming and going with the connection state, the commands offered, the Documents
// page's boxes, and cross-probing driven from the tools' windows into both cross-probing pages.

#include "SheetWindowTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "platform/Profile.h"

namespace qv::gui::test {
namespace {

using app::Page;

TEST_F(SheetWindowTest, PagesAndCommandsFollowTheConnectionState) {
    auto* compare = documents<QPushButton>("compareDesigns");
    auto* forward = documents<QPushButton>("forwardToPcb");
    auto* backward = documents<QPushButton>("backwardFromPcb");
    auto* layoutConnect = documents<QPushButton>("layoutConnect");
    auto* layoutBox = documents<QLineEdit>("layoutPath");
    auto* connectionLine = child<QLabel>(&window, "connectionLine");
    EXPECT_EQ(tabLabels(window.tabs()), (std::vector<std::string>{"Documents", "Library"}));
    EXPECT_FALSE(compare->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_FALSE(backward->isEnabled());
    // The focus starts in the first box that can be typed in.
    EXPECT_EQ(window.focusWidget(), layoutBox);

    app.setLibraryName("/libs/main");
    QTest::keyClicks(layoutBox, qs(world.boardPath));
    click(layoutConnect);
    EXPECT_EQ(connectionLine->text(), QStringLiteral("Connected with Boardwright"));
    EXPECT_EQ(layoutConnect->text(), QStringLiteral("Disconnect"));
    EXPECT_TRUE(layoutBox->isReadOnly());
    EXPECT_FALSE(documents<QPushButton>("layoutBrowse")->isEnabled());
    EXPECT_EQ(window.tabs()->count(), 2);
    EXPECT_FALSE(forward->isEnabled());  // the schematic editor is not connected yet

    click(documents<QPushButton>("schematicConnect"));
    EXPECT_EQ(connectionLine->text(), QStringLiteral("Connected with Boardwright and ViewDraw"));
    EXPECT_EQ(tabLabels(window.tabs()),
              (std::vector<std::string>{"Documents", "Library", "Selection Actions",
                                        "Component Placement"}));
    EXPECT_TRUE(compare->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    EXPECT_TRUE(backward->isEnabled());
    // Both boxes are read-only now: the focus goes to the configuration box.
    EXPECT_TRUE(documents<QLineEdit>("schematicPath")->isReadOnly());

    // Disconnecting either tool takes both cross-probing pages away.
    click(layoutConnect);
    EXPECT_EQ(connectionLine->text(), QStringLiteral("Connected with ViewDraw"));
    EXPECT_EQ(tabLabels(window.tabs()), (std::vector<std::string>{"Documents", "Library"}));
    EXPECT_EQ(layoutConnect->text(), QStringLiteral("Connect"));
    EXPECT_FALSE(layoutBox->isReadOnly());
    EXPECT_TRUE(documents<QPushButton>("layoutBrowse")->isEnabled());
    EXPECT_FALSE(compare->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
    EXPECT_FALSE(backward->isEnabled());
}

TEST_F(SheetWindowTest, ThePageShownGoesWhenItsToolGoesAway) {
    connectBoth();
    showPage(Page::ComponentPlacement);
    ASSERT_EQ(window.tabs()->currentWidget(), page(Page::ComponentPlacement));
    EXPECT_TRUE(window.pageHasWindow(Page::ComponentPlacement));
    EXPECT_FALSE(window.pageHasWindow(Page::SelectionActions));  // not shown yet

    // The layout application quits: the Documents page comes up and disconnects it.
    layout->quit();
    settle();
    EXPECT_EQ(window.tabs()->currentWidget(), page(Page::Documents));
    EXPECT_EQ(window.tabs()->count(), 2);
    EXPECT_FALSE(window.pageHasWindow(Page::ComponentPlacement));
    EXPECT_EQ(documents<QPushButton>("layoutConnect")->text(), QStringLiteral("Connect"));
}

// The window opens where it was last closed, keeping its own size, and remembers where it is
// when it closes.
TEST(SheetWindowPlace, OpensWhereItWasAndRemembersWhereItIs) {
    qv::test::ProbeWorld world;
    qv::test::FakeDesktop desktop;
    shell::setSettingsFilePath(world.dir.file("quorvane.ini"));
    platform::Profile settings(world.dir.file("quorvane.ini"));
    settings.write("Dialog_Parameters", "Dialog_Normal_Rectangle", "100 200 700 600");
    app::CQuorvaneApp app;
    app::SheetModel sheet(app);
    {
        CQuorvaneDlg window(app, sheet);
        const QSize size = window.size();
        app.attachMainWindow(&window, &sheet);
        window.initialize();
        window.show();
        settle();
        EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(100, 200));
        EXPECT_EQ(window.size(), size);

        window.move(30, 40);
        window.done(0);
        const QRect frame = window.frameGeometry();
        EXPECT_EQ(settings.getString("Dialog_Parameters", "Dialog_Normal_Rectangle", ""),
                  "30 40 " + std::to_string(30 + frame.width()) + " " +
                      std::to_string(40 + frame.height()));
        app.attachMainWindow(nullptr, nullptr);
    }
    shell::setSettingsFilePath({});
}

class UntitledBoardTest : public SheetWindowTest {
  protected:
    UntitledBoardTest() : SheetWindowTest(false) {}
};

TEST_F(UntitledBoardTest, AnUntitledBoardShowsSo) {
    layout->newBoard();
    click(documents<QPushButton>("layoutConnect"));
    EXPECT_EQ(documents<QLineEdit>("layoutPath")->text(), QStringLiteral("Untitled"));
    EXPECT_TRUE(documents<QLineEdit>("layoutPath")->isReadOnly());
}

TEST_F(SheetWindowTest, ASelectionInAToolWindowIsListedAndMarkedBothWays) {
    connectBoth();
    showPage(Page::SelectionActions);
    auto* viewDraw = child<QListWidget>(page(Page::SelectionActions), "viewDrawSelections");
    auto* boardwright = child<QListWidget>(page(Page::SelectionActions), "boardwrightSelections");

    // U1 picked in the layout application's window: both of its gates are selected in the
    // schematic editor, and both tools' selections are listed.
    layoutWindow.refresh();
    pickRow(child<QTreeWidget>(&layoutWindow, "components"), "U1");
    settle();
    EXPECT_EQ(layout->activeDocument()->selection.components, (std::vector<std::string>{"U1"}));
    EXPECT_EQ(lines(boardwright), (std::vector<std::string>{"Comp: U1"}));
    EXPECT_EQ(lines(viewDraw), (std::vector<std::string>{"Comp: $1I1", "Comp: $2I1"}));
    // The schematic editor's window shows its selection.
    schematicWindow.refresh();
    QList<QTreeWidgetItem*> marked =
        child<QTreeWidget>(&schematicWindow, "components")->selectedItems();
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0]->text(1), QStringLiteral("U1"));

    // A layout line picked in the page marks its schematic lines...
    clickLine(boardwright, 0);
    settle();
    EXPECT_EQ(selectedLines(viewDraw), (std::vector<std::string>{"Comp: $1I1", "Comp: $2I1"}));

    // ...and a schematic line picked marks its layout line, and brings the instance up in the
    // editor while every listed instance stays selected there.
    clickLine(viewDraw, 1);
    settle();
    EXPECT_EQ(selectedLines(boardwright), (std::vector<std::string>{"Comp: U1"}));
    EXPECT_EQ(selectedLines(viewDraw), (std::vector<std::string>{"Comp: $2I1"}));
    EXPECT_EQ(editor->activeView()->sheet, 2);
}

TEST_F(SheetWindowTest, PlacementListsFollowTheBoardAndSelectInTheSchematic) {
    connectBoth();
    showPage(Page::ComponentPlacement);
    QWidget* placement = page(Page::ComponentPlacement);
    auto* viewDraw = child<QListWidget>(placement, "viewDrawComponents");
    auto* boardwright = child<QListWidget>(placement, "boardwrightComponents");
    EXPECT_TRUE(child<QRadioButton>(placement, "unplaced")->isChecked());
    // C9 is unknown to the cross reference: it has no schematic line.
    EXPECT_EQ(lines(boardwright), (std::vector<std::string>{"C9", "R1"}));
    EXPECT_EQ(lines(viewDraw), (std::vector<std::string>{"$1I2"}));

    click(child<QRadioButton>(placement, "placed"));
    EXPECT_EQ(lines(boardwright), (std::vector<std::string>{"U1"}));
    EXPECT_EQ(lines(viewDraw), (std::vector<std::string>{"$1I1", "$2I1"}));
    EXPECT_EQ(app.showPlacedComponents, 1);

    // Picking the component marks both of its instances.
    clickLine(boardwright, 0);
    settle();
    EXPECT_EQ(selectedLines(viewDraw), (std::vector<std::string>{"$1I1", "$2I1"}));

    // "Select in Schematic" keeps the listed instances selected in the editor.
    click(child<QCheckBox>(placement, "selectInSchematic"));
    EXPECT_EQ(app.highlightInSchematic, 1);
    ASSERT_EQ(editor->activeView()->selection.size(), 1u);
    EXPECT_EQ(editor->activeView()->selection[0].instanceId,
              editor->activeView()->sheet == 1 ? "$1I1" : "$2I1");

    // R1 placed in the layout application's window: the page lists it at once.
    layoutWindow.refresh();
    pickRow(child<QTreeWidget>(&layoutWindow, "components"), "R1");
    click(child<QPushButton>(&layoutWindow, "place"));
    EXPECT_EQ(lines(boardwright), (std::vector<std::string>{"R1", "U1"}));
    EXPECT_EQ(lines(viewDraw), (std::vector<std::string>{"$1I1", "$1I2", "$2I1"}));
}

}  // namespace
}  // namespace qv::gui::test
