// The simulated tools' windows keep the user's work as the tools' own programs would: Save
// (Ctrl+S) writes the board or says why it cannot, and closing a window ends its tool (the
// layout application asking first whether to save a changed board), which comes back with its
// window when it is started again.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <filesystem>
#include <string>

#include "SheetWindowTest.h"
#include "designdata/AsciiFile.h"

namespace qv::gui::test {
namespace {

using app::Page;

// Whether `refdes` is placed on the board in the file.
bool placedInFile(const std::string& board, const char* refdes) {
    designdata::Result<designdata::AsciiDesign> read =
        designdata::readAsciiDesign(board, designdata::kBoardFirstLine);
    EXPECT_TRUE(read) << read.error();
    const designdata::Placement* at =
        read ? designdata::findPlacement(read.value(), refdes) : nullptr;
    return at && at->placed;
}

class ToolWindowTest : public SheetWindowTest {
  protected:
    // Places a component from the window, as the user would.
    void placeFromTheWindow(const char* refdes) {
        layoutWindow.refresh();
        pickRow(child<QTreeView>(&layoutWindow, "components"), refdes);
        click(child<QPushButton>(&layoutWindow, "place"));
        ASSERT_TRUE(layout->activeDocument()->modified);
    }
};

TEST_F(ToolWindowTest, SaveWritesTheBoardOrSaysWhyItCannot) {
    placeFromTheWindow("R1");
    QApplication::setActiveWindow(&layoutWindow);
    QTest::keyClick(&layoutWindow, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(layout->activeDocument()->modified);
    EXPECT_TRUE(placedInFile(world.boardPath, "R1"));
    EXPECT_TRUE(desktop.boxes.empty());

    // A folder stands where the board is written: the reason is told, the board stays changed
    // (Cancel, the default, gives up for now).
    placeFromTheWindow("C9");
    std::filesystem::remove(world.boardPath);
    std::filesystem::create_directories(world.boardPath + "/in-the-way");
    click(child<QPushButton>(&layoutWindow, "save"));
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].caption, "Boardwright");
    EXPECT_EQ(desktop.boxes[0].icon, shell::BoxIcon::Stop);
    EXPECT_EQ(desktop.boxes[0].buttons, shell::BoxButtons::RetryCancel);
    EXPECT_NE(desktop.boxes[0].text.find(world.boardPath + ": cannot be written"),
              std::string::npos)
        << desktop.boxes[0].text;
    EXPECT_TRUE(layout->activeDocument()->modified);
}

// A row clicked in either tool's window replaces the tool's whole selection, as a click in
// its drawing does; with Ctrl held it adds to it. The title names the tool and its document.
TEST_F(ToolWindowTest, ARowClickedReplacesTheSelectionAndCtrlAdds) {
    layoutWindow.refresh();
    schematicWindow.refresh();
    EXPECT_EQ(layoutWindow.windowTitle(), QStringLiteral("Boardwright (simulated) - top.pcb"));
    EXPECT_TRUE(schematicWindow.windowTitle().startsWith(QStringLiteral("ViewDraw (simulated) - ")))
        << local8(schematicWindow.windowTitle());
    EXPECT_GT(schematicWindow.windowTitle().size(), 23);

    auto* components = child<QTreeView>(&layoutWindow, "components");
    auto* nets = child<QTreeView>(&layoutWindow, "nets");
    pickRow(components, "U1");
    pickRow(nets, "CLK");
    const boardwright::Selection& board = layout->activeDocument()->selection;
    EXPECT_TRUE(board.components.empty());
    EXPECT_EQ(board.nets, (std::vector<std::string>{"CLK"}));
    EXPECT_TRUE(selectedTexts(components).empty());
    pickRow(components, "R1", Qt::ControlModifier);
    EXPECT_EQ(board.components, (std::vector<std::string>{"R1"}));
    EXPECT_EQ(board.nets, (std::vector<std::string>{"CLK"}));

    auto* instances = child<QTreeView>(&schematicWindow, "components");
    auto* schematicNets = child<QTreeView>(&schematicWindow, "nets");
    pickRow(instances, "$1I1");
    pickRow(schematicNets, "CLK");
    auto types = [this] {
        std::vector<int> out;
        for (const viewdraw::Selected& object : editor->activeView()->selection) {
            out.push_back(object.type);
        }
        return out;
    };
    EXPECT_EQ(types(), (std::vector<int>{viewdraw::kTypeNet}));
    pickRow(instances, "$1I2", Qt::ControlModifier);
    std::vector<int> both = types();
    std::sort(both.begin(), both.end());
    std::vector<int> expected{viewdraw::kTypeNet, viewdraw::kTypeComponent};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(both, expected);
}

// The windows read their tool when it tells of a change, once for a whole burst of changes,
// as soon as the event loop is free; a window on an idle tool reads nothing.
TEST_F(ToolWindowTest, AChangeInAToolShowsOnceAndAnIdleWindowReadsNothing) {
    settle();
    const int layoutBefore = layoutWindow.refreshes();
    const int schematicBefore = schematicWindow.refreshes();
    layout->userSelect(boardwright::kKindComponent, {"R1"});
    layout->userSelect(boardwright::kKindComponent, {"U1"}, true);
    layout->userSelect(boardwright::kKindNet, {"CLK"}, true);
    editor->userSelect({{viewdraw::kTypeComponent, "$1I2", "", "", 0}});
    EXPECT_EQ(layoutWindow.refreshes(), layoutBefore);
    settle();
    EXPECT_EQ(layoutWindow.refreshes(), layoutBefore + 1);
    EXPECT_EQ(schematicWindow.refreshes(), schematicBefore + 1);
    EXPECT_EQ(selectedTexts(child<QTreeView>(&layoutWindow, "components")),
              (std::vector<std::string>{"U1", "R1"}));
    EXPECT_EQ(selectedTexts(child<QTreeView>(&layoutWindow, "nets")),
              (std::vector<std::string>{"CLK"}));
    EXPECT_EQ(selectedTexts(child<QTreeView>(&schematicWindow, "components")),
              (std::vector<std::string>{"$1I2"}));

    QTest::qWait(600);
    EXPECT_EQ(layoutWindow.refreshes(), layoutBefore + 1);
    EXPECT_EQ(schematicWindow.refreshes(), schematicBefore + 1);
}

// A selection made over several sheets at once (a cross-probe) leaves the editor on the sheet
// it selected on last; its window shows the sheet of the first object selected instead,
// scrolled to that object's row.
TEST_F(ToolWindowTest, AfterASelectionOverSheetsTheFirstSelectedRowIsInView) {
    std::string sheet1 = qv::test::kTopSheet1;
    std::string more;
    for (int i = 3; i <= 82; ++i) {
        const std::string n = std::to_string(i);
        more += "INSTANCE $1I" + n + " R" + n + " RES0805 -\n  PIN 1 1\n  PIN 2 2\nEND\n";
    }
    sheet1.insert(sheet1.find("NET CLK"), more);
    qv::test::writeFile(world.project + "/SCH/top.1", sheet1);
    editor->closeDocument(editor->activeDocument());
    ASSERT_TRUE(editor->openDesign(world.project, "top")) << editor->lastError;
    settle();
    auto* components = child<QTreeView>(&schematicWindow, "components");
    ASSERT_EQ(components->model()->rowCount(), 82);

    ASSERT_TRUE(editor->searchAndSelect("top", viewdraw::kTypeComponent, "$1I75", "", 1));
    ASSERT_TRUE(editor->searchAndSelect("top", viewdraw::kTypeComponent, "$2I1", "", 2));
    ASSERT_EQ(editor->activeView()->sheet, 2);
    settle();
    EXPECT_EQ(editor->activeView()->sheet, 1);
    EXPECT_EQ(child<QComboBox>(&schematicWindow, "sheets")->currentText(),
              QStringLiteral("Sheet 1"));
    ASSERT_EQ(selectedTexts(components), (std::vector<std::string>{"$1I75"}));
    const QModelIndex row = components->selectionModel()->selectedRows().value(0);
    EXPECT_TRUE(components->viewport()->rect().contains(components->visualRect(row)));

    // A row the user picks in the window stays where it is.
    const int scrolled = components->verticalScrollBar()->value();
    pickRow(components, "$1I76", Qt::ControlModifier);
    settle();
    EXPECT_EQ(components->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(editor->activeView()->sheet, 1);
}

struct CloseCase {
    const char* name;
    int answer;
    bool saved;
    bool closed;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class LayoutWindowCloseTest : public ToolWindowTest,
                              public ::testing::WithParamInterface<CloseCase> {};

TEST_P(LayoutWindowCloseTest, AsksWhetherToSaveAChangedBoard) {
    connectBoth();
    placeFromTheWindow("R1");
    desktop.answers = {GetParam().answer};
    layoutWindow.close();
    settle();
    ASSERT_EQ(desktop.boxes.size(), 1u);
    EXPECT_EQ(desktop.boxes[0].caption, "Boardwright");
    EXPECT_EQ(desktop.boxes[0].buttons, shell::BoxButtons::YesNoCancel);
    EXPECT_EQ(desktop.boxes[0].text,
              "The board " + world.boardPath + " has changed.\nDo you want to save it?");
    EXPECT_EQ(placedInFile(world.boardPath, "R1"), GetParam().saved);
    EXPECT_EQ(layoutWindow.isVisible(), !GetParam().closed);
    if (!GetParam().closed) {
        EXPECT_TRUE(layout->activeDocument()->modified);
        EXPECT_EQ(app.layout().connected, 1);
        return;
    }
    // The application quit, and the Documents page let it go.
    EXPECT_EQ(app.layout().connected, 0);

    // Connecting again starts it anew on the board as it was kept; its window comes back.
    click(documents<QPushButton>("layoutConnect"));
    ASSERT_EQ(app.layout().connected, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return layoutWindow.isVisible(); }, 5000));
    const designdata::Placement* r1 =
        designdata::findPlacement(world.layout.running()->activeDocument()->board, "R1");
    EXPECT_EQ(r1 && r1->placed, GetParam().saved);
}

// The schematic editor's designs never change in it here: its window closes without a question,
// shutting the editor down, and comes back when the editor is started again.
TEST_F(ToolWindowTest, ClosingTheSchematicWindowShutsTheEditorDown) {
    connectBoth();
    schematicWindow.close();
    settle();
    EXPECT_TRUE(desktop.boxes.empty());
    EXPECT_TRUE(editor->gone);
    EXPECT_EQ(app.schematic().connected, 0);
    EXPECT_FALSE(schematicWindow.isVisible());

    click(documents<QPushButton>("schematicConnect"));
    ASSERT_EQ(app.schematic().connected, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return schematicWindow.isVisible(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Answers, LayoutWindowCloseTest,
                         ::testing::Values(CloseCase{"Yes", shell::kIdYes, true, true},
                                           CloseCase{"No", shell::kIdNo, false, true},
                                           CloseCase{"Cancel", shell::kIdCancel, false, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qv::gui::test
