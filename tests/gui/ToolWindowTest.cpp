// The simulated tools' windows keep the user's work as the tools' own programs would: Save
// (Ctrl+S) writes the board or says why it cannot, and closing a window ends its tool (the
// layout application asking first whether to save a changed board), which comes back with its
// window when it is started again.

#include <QApplication>
#include <QPushButton>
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
        pickRow(child<QTreeWidget>(&layoutWindow, "components"), refdes);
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

    auto* components = child<QTreeWidget>(&layoutWindow, "components");
    auto* nets = child<QTreeWidget>(&layoutWindow, "nets");
    pickRow(components, "U1");
    pickRow(nets, "CLK");
    const boardwright::Selection& board = layout->activeDocument()->selection;
    EXPECT_TRUE(board.components.empty());
    EXPECT_EQ(board.nets, (std::vector<std::string>{"CLK"}));
    EXPECT_TRUE(components->selectedItems().isEmpty());
    pickRow(components, "R1", Qt::ControlModifier);
    EXPECT_EQ(board.components, (std::vector<std::string>{"R1"}));
    EXPECT_EQ(board.nets, (std::vector<std::string>{"CLK"}));

    auto* instances = child<QTreeWidget>(&schematicWindow, "components");
    auto* schematicNets = child<QTreeWidget>(&schematicWindow, "nets");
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
