// The main window as a person sees and uses it beside the two simulated tools' windows: the
// pages coming and going with the connection state, the commands offered, the Documents
// page's boxes, and cross-probing driven from the tools' windows into both cross-probing pages.

#include "SheetWindowTest.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <string>

#include "app/ConnectPageModel.h"
#include "platform/Profile.h"
#include "shell/StatusLine.h"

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

// The template's size is the sheet's smallest; made larger, the pages take the room: the path
// boxes and the lists grow, the buttons keep to their edges, and the status line shows the
// text it had to cut. It opens wide enough for a selection's counts in the status line.
TEST_F(SheetWindowTest, TheSheetGrowsWithItsContents) {
    connectBoth();
    auto* status = child<QLabel>(&window, "statusLine");
    const std::string counts =
        "Boardwright selection received: 12 component(s), 3 net(s), 0 pin(s).";
    shell::SetStatusText(counts);
    EXPECT_EQ(status->text(), qs(counts));
    EXPECT_GE(window.width(), window.minimumWidth());
    EXPECT_EQ(window.height(), window.minimumHeight());

    window.resize(window.minimumSize());
    settle();
    const QSize first = window.size();
    EXPECT_NE(window.minimumSize(), window.maximumSize());  // not fixed
    shell::SetStatusText(
        "Boardwright selection received: 1 component(s), 0 net(s), 0 pin(s). And more to say.");
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("\u2026"))) << local8(status->text());

    auto* layoutBox = documents<QLineEdit>("layoutPath");
    auto* connect = documents<QPushButton>("layoutConnect");
    auto* close = child<QPushButton>(&window, "close");
    const int boxWidth = layoutBox->width();
    const int connectGap = window.width() - connect->mapTo(&window, QPoint()).x();
    const QPoint closeFromCorner = QPoint(window.width(), window.height()) - close->pos();
    showPage(Page::ComponentPlacement);
    auto* list = child<QListWidget>(page(Page::ComponentPlacement), "boardwrightComponents");
    const QSize listSize = list->size();
    const QSize tabsSize = window.tabs()->size();

    window.resize(first + QSize(300, 200));
    settle();
    EXPECT_EQ(window.tabs()->size(), tabsSize + QSize(300, 200));
    EXPECT_EQ(list->width(), listSize.width() + 150);  // the two lists share the width
    EXPECT_EQ(list->height(), listSize.height() + 200);
    EXPECT_EQ(QPoint(window.width(), window.height()) - close->pos(), closeFromCorner);
    EXPECT_EQ(status->text(), qs(shell::StatusText()));
    showPage(Page::Documents);
    for (const char* box : {"layoutPath", "schematicPath", "configurationPath"}) {
        EXPECT_EQ(documents<QLineEdit>(box)->width(), boxWidth + 300) << box;
    }
    EXPECT_EQ(window.width() - connect->mapTo(&window, QPoint()).x(), connectGap);

    // Not smaller than the template.
    window.resize(first - QSize(100, 100));
    settle();
    EXPECT_EQ(window.size(), first);
    EXPECT_EQ(layoutBox->width(), boxWidth);
}

// A path longer than its box shows its end, where the file name is, in all three boxes.
TEST_F(SheetWindowTest, PathBoxesShowTheFileName) {
    const std::string folder = "/a/folder/deep/enough/that/the/whole/path/cannot/be/shown/here/";
    app::ConnectPageModel& model = sheet.documents();
    model.layout.text = folder + "board.pcb";
    model.schematic.text = folder + "design.sch";
    model.configuration = folder + "forward.cfg";
    window.showModels();
    settle();
    for (const char* name : {"layoutPath", "schematicPath", "configurationPath"}) {
        auto* box = documents<QLineEdit>(name);
        box->grab();  // painted, as on screen: the box scrolls to its caret as it is drawn
        ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width()) << name;
        EXPECT_EQ(box->cursorPosition(), box->text().size()) << name;
        // The caret, at the end of the name, is within the box.
        const QRect caret = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_TRUE(box->rect().contains(caret.center())) << name;
        EXPECT_EQ(box->toolTip(), box->text()) << name;
    }
}

// A newer event from either tool takes the place of what the status line said about the one
// before.
TEST_F(SheetWindowTest, TheStatusLineFollowsTheLatestEvent) {
    connectBoth();
    auto* status = child<QLabel>(&window, "statusLine");
    layoutWindow.refresh();
    pickRow(child<QTreeView>(&layoutWindow, "components"), "R1");
    settle();
    EXPECT_EQ(shell::StatusText(),
              "Boardwright selection received: 1 component(s), 0 net(s), 0 pin(s).");
    EXPECT_FALSE(status->toolTip().isEmpty());

    // Picked in the schematic editor (and not passed on to the board): the line is cleared.
    app.passSelectionSchematicToLayout = 0;
    schematicWindow.refresh();
    pickRow(child<QTreeView>(&schematicWindow, "components"), "$1I1");
    settle();
    EXPECT_EQ(shell::StatusText(), "");
    EXPECT_EQ(status->text(), QString());

    // A move on the board (while the placement page follows it) is a newer event too.
    showPage(Page::ComponentPlacement);
    shell::SetStatusText("Boardwright selection received: 1 component(s), 0 net(s), 0 pin(s).");
    ASSERT_TRUE(
        layout->placeComponent(*layout->activeDocument(), "R1", 5, 5, designdata::Side::Top, 0));
    settle();
    EXPECT_EQ(status->text(), QString());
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
    pickRow(child<QTreeView>(&layoutWindow, "components"), "U1");
    settle();
    EXPECT_EQ(layout->activeDocument()->selection.components, (std::vector<std::string>{"U1"}));
    EXPECT_EQ(lines(boardwright), (std::vector<std::string>{"Comp: U1"}));
    EXPECT_EQ(lines(viewDraw), (std::vector<std::string>{"Comp: $1I1", "Comp: $2I1"}));
    // The schematic editor's window shows its selection.
    schematicWindow.refresh();
    EXPECT_EQ(selectedTexts(child<QTreeView>(&schematicWindow, "components"), 1),
              (std::vector<std::string>{"U1"}));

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
    // Line by line: C9 is unknown to the cross reference, so an empty line stands beside it.
    EXPECT_EQ(lines(boardwright), (std::vector<std::string>{"C9", "R1"}));
    EXPECT_EQ(lines(viewDraw), (std::vector<std::string>{"", "$1I2"}));
    // The empty line cannot be picked.
    EXPECT_FALSE(viewDraw->item(0)->flags() & Qt::ItemIsSelectable);
    clickLine(viewDraw, 0);
    settle();
    EXPECT_TRUE(selectedLines(viewDraw).empty());

    click(child<QRadioButton>(placement, "placed"));
    // U1's second gate on the line below it.
    EXPECT_EQ(lines(boardwright), (std::vector<std::string>{"U1", ""}));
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
    pickRow(child<QTreeView>(&layoutWindow, "components"), "R1");
    click(child<QPushButton>(&layoutWindow, "place"));
    EXPECT_EQ(lines(boardwright), (std::vector<std::string>{"R1", "U1", ""}));
    EXPECT_EQ(lines(viewDraw), (std::vector<std::string>{"$1I2", "$1I1", "$2I1"}));
}

// The components of a board in natural order (R2 before R10), each beside its instances, and
// the two lists scrolled together.
TEST_F(UntitledBoardTest, PlacementListsInNaturalOrderSideBySide) {
    std::string board = qv::test::kTopBoard;
    auto replace = [&board](const std::string& from, const std::string& to) {
        board.replace(board.find(from), from.size(), to);
    };
    std::string parts;
    std::string placements;
    for (const char* name : {"R10", "R2", "C9", "R3", "R11", "R12", "R13", "R14", "R15", "R16",
                             "R17", "R18", "R19", "R20"}) {
        parts += std::string(name) + " RES0805 R0805\n";
        placements += std::string(name) + " UNPLACED\n";
    }
    replace("C9 RES0805 R0805\n", parts);
    replace("C9 UNPLACED\n", placements);
    qv::test::writeFile(world.boardPath, board);
    ASSERT_TRUE(layout->openBoard(world.boardPath));
    connectBoth();
    showPage(Page::ComponentPlacement);
    QWidget* placement = page(Page::ComponentPlacement);
    auto* viewDraw = child<QListWidget>(placement, "viewDrawComponents");
    auto* boardwright = child<QListWidget>(placement, "boardwrightComponents");
    EXPECT_EQ(lines(boardwright),
              (std::vector<std::string>{"C9", "R1", "R2", "R3", "R10", "R11", "R12", "R13", "R14",
                                        "R15", "R16", "R17", "R18", "R19", "R20"}));
    std::vector<std::string> instances(15);
    instances[1] = "$1I2";
    EXPECT_EQ(lines(viewDraw), instances);

    // More lines than the lists can show: scrolling one scrolls the other.
    ASSERT_GT(boardwright->verticalScrollBar()->maximum(), 0);
    boardwright->verticalScrollBar()->setValue(3);
    EXPECT_EQ(viewDraw->verticalScrollBar()->value(), 3);
    viewDraw->verticalScrollBar()->setValue(1);
    EXPECT_EQ(boardwright->verticalScrollBar()->value(), 1);
}

}  // namespace
}  // namespace qv::gui::test
