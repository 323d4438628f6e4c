// The annotation commands on screen: the two options dialogs' controls following their rules,
// and a forward annotation started from the Documents page that runs against the simulated
// tools behind the "Process indicator" window, every row of which ends with its check mark.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AnnotationDialogs.h"
#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "gui/AnnotationDialogs.h"
#include "gui/Bindings.h"
#include "gui/CQuorvaneDlg.h"
#include "gui/ProcessIndicatorDlg.h"
#include "gui/PropertyPage.h"
#include "gui/QtDesktop.h"
#include "shell/ProgressLabels.h"
#include "support/AnnotationWorld.h"
#include "support/RecordingViewer.h"

namespace qv::gui {
namespace {

// Searches the whole tree below root for a child with both this name and this type. A miss is
// recorded with the name and null is returned, because ASSERT_NE cannot be used in a function that
// returns a value.
template <class T>
T* child(QWidget* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A progress window as the run left it.
struct ProgressRows {
    // Parallel to marks: one entry for each of the kProgressRows rows, used or not. A row the run
    // did not use has an empty text and mark 0.
    std::vector<std::string> texts;
    std::vector<int> marks;
};

// Sets up the main window on a Qt desktop over the simulated tools. The constructor makes that
// desktop current before the window is initialized and shown; the destructor closes the window,
// detaches it and puts the earlier desktop back while the members still exist.
class AnnotationWindowTest : public ::testing::Test {
  protected:
    AnnotationWindowTest() {
        // Nobody answers: each message is read and given its default answer, each progress
        // window read as it closes.
        desktop.setUnattended([this](QWidget* shown, const QString& what) {
            if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                messages.push_back(local8(box->text()));
            } else if (what == QLatin1String("process-indicator")) {
                auto* progress = dynamic_cast<ProcessIndicatorDlg*>(shown);
                // The lambda returns void, so a failed assertion leaves only the lambda and the
                // test itself runs on.
                ASSERT_NE(progress, nullptr);
                ProgressRows rows;
                for (int row = 0; row < shell::kProgressRows; ++row) {
                    rows.texts.push_back(local8(progress->rowText(row)));
                    rows.marks.push_back(progress->rowMark(row));
                }
                runs.push_back(rows);
            }
        });
        previous = shell::setCurrentDesktop(&desktop);
        app.attachMainWindow(&window, &sheet);
        window.initialize();
        window.show();
    }
    ~AnnotationWindowTest() override {
        window.done(0);
        // The members are destroyed after this body, window and sheet before app, so the
        // application must let go of both pointers first.
        app.attachMainWindow(nullptr, nullptr);
        shell::setCurrentDesktop(previous);
    }

    QWidget* documents() { return window.page(app::Page::Documents); }
    // Queued events are processed after the click, so that what the click posted has run before
    // the test looks at the result.
    void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // The board's path is typed before the layout's Connect button is pressed. A failed assertion
    // here ends only this helper, not the test that called it.
    void connectBoth() {
        QTest::keyClicks(child<QLineEdit>(documents(), "layoutPath"), qs(world.board));
        click(child<QPushButton>(documents(), "layoutConnect"));
        click(child<QPushButton>(documents(), "schematicConnect"));
        ASSERT_EQ(app.layout().connected, 1);
        ASSERT_EQ(app.schematic().connected, 1);
    }

    // The order of the members counts: they are built from the top down and destroyed from the
    // bottom up, so the simulated world and the desktop outlive the application and the window.
    test::AnnotationWorld world;
    QtDesktop desktop;
    shell::Desktop* previous = nullptr;
    std::vector<std::string> messages;
    std::vector<ProgressRows> runs;
    app::CQuorvaneApp app;
    test::RecordingViewer viewer;  // after the application, which installs the editor's
    app::SheetModel sheet{app};
    CQuorvaneDlg window{app, sheet};
};

TEST_F(AnnotationWindowTest, ForwardDialogForcesCreatePcbAndKeepsItsCheckBoxRules) {
    // No board named: only "Create PCB" is offered.
    app::ForwardDialogModel model(app);
    model.initialize();
    CForwardAnnotationDlg dialog(model, &window);
    dialog.show();
    auto* create = child<QRadioButton>(&dialog, "createPcb");
    auto* update = child<QRadioButton>(&dialog, "updatePcb");
    auto* netlist = child<QCheckBox>(&dialog, "passNetlist");
    auto* rules = child<QCheckBox>(&dialog, "passDesignRules");
    auto* parts = child<QCheckBox>(&dialog, "passLibraryParts");
    auto* ok = child<QPushButton>(&dialog, "ok");
    EXPECT_TRUE(create->isChecked());
    EXPECT_FALSE(update->isEnabled());
    EXPECT_TRUE(netlist->isChecked() && rules->isChecked() && parts->isChecked());

    // "Design Rules" goes with "Parts, Netlist, Attributes"; OK needs one box checked.
    click(netlist);
    // Clearing the netlist box has cleared and disabled the rules box too. The library parts box
    // is still checked and alone keeps OK enabled, until the next click clears it as well.
    EXPECT_FALSE(rules->isChecked());
    EXPECT_FALSE(rules->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
    click(parts);
    EXPECT_FALSE(ok->isEnabled());
    click(netlist);
    // Checking the netlist box again makes the rules box available but does not check it: its
    // earlier state is not brought back. The netlist box alone is enough for OK.
    EXPECT_TRUE(rules->isEnabled());
    EXPECT_FALSE(rules->isChecked());
    EXPECT_TRUE(ok->isEnabled());

    // A board on disk can be updated.
    app.layout().pcbPath = world.board;
    // The first model was initialized while no board was named, so a new model and dialog are made
    // to take up the path.
    app::ForwardDialogModel second(app);
    second.initialize();
    CForwardAnnotationDlg again(second, &window);
    EXPECT_TRUE(child<QRadioButton>(&again, "updatePcb")->isEnabled());
}

TEST_F(AnnotationWindowTest, BackwardDialogOffersComparisonOnlyWithABoard) {
    // Set once for both dialogs. Without a board the first falls back to the existing ECO; with
    // one, the second opens on netlist comparison although nothing has set the value again.
    app.backwardEcoSource = 2;
    app::BackwardDialogModel model(app);
    model.initialize();
    CBackwardAnnotationDlg dialog(model, &window);
    EXPECT_TRUE(child<QRadioButton>(&dialog, "useExistingEco")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(&dialog, "netlistComparison")->isEnabled());

    app.layout().pcbPath = world.board;
    app::BackwardDialogModel second(app);
    second.initialize();
    CBackwardAnnotationDlg again(second, &window);
    again.show();
    EXPECT_TRUE(child<QRadioButton>(&again, "netlistComparison")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(&again, "netlistComparison")->isChecked());
    auto* rules = child<QCheckBox>(&again, "passDesignRules");
    // One click is enough to disable OK here: the rules box goes with the netlist box, and no
    // other box stays checked. In the forward dialog the library parts could still keep OK
    // enabled.
    click(child<QCheckBox>(&again, "passNetlist"));
    EXPECT_FALSE(rules->isEnabled());
    EXPECT_FALSE(rules->isChecked());
    EXPECT_FALSE(child<QPushButton>(&again, "ok")->isEnabled());
}

TEST_F(AnnotationWindowTest, ForwardFromTheDocumentsPageEndsWithEveryRowChecked) {
    app.setLibraryName(world.library);
    QTest::keyClicks(child<QLineEdit>(documents(), "configurationPath"), qs(world.configuration));
    connectBoth();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.tabs()->count(), 2);  // no cross reference yet
    // Drops whatever was said while connecting, so that the check for no messages at the end
    // covers the annotation alone.
    messages.clear();

    // The user keeps the dialog's choices (Create PCB, everything passed) and presses OK.
    int dialogs = 0;
    // This hook belongs to the window and is separate from the desktop's hook in the fixture. The
    // counter shows that it ran: without a dialog, the expectations inside would be skipped and
    // the test would not notice.
    window.setUnattended([&dialogs](QWidget* shown, const QString& what) {
        ++dialogs;
        EXPECT_EQ(what, QStringLiteral("options"));
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Forward Annotation"));
        EXPECT_TRUE(child<QRadioButton>(shown, "createPcb")->isChecked());
    });
    click(child<QPushButton>(documents(), "forwardToPcb"));
    EXPECT_EQ(dialogs, 1);

    // The rows are recorded as the progress window closes, so one entry means that the run is
    // over. It also has to be there before runs[0] is read.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].texts[0], "ViewDraw Forward Annotation");
    EXPECT_EQ(runs[0].texts[1], "Loading Library Parts to Boardwright");
    EXPECT_EQ(runs[0].texts[2], "Loading ASCII file to Boardwright");
    for (int row = 0; row < shell::kProgressRows; ++row) {
        // Checks both ways: a row with a text must have ended with the done mark, and a row
        // without one must show no mark.
        EXPECT_EQ(runs[0].marks[row], runs[0].texts[row].empty() ? 0 : shell::kBitmapStepDone)
            << "row " << row;
    }
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_FALSE(world.boardDesign().components.empty());
    // The netlister wrote the cross reference: the cross-probing pages are there.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.tabs()->count(), 4);
}

// The progress window is as tall as the rows of the run, each text beside its mark at one
// place, as much room below the last row as above the first; a long text widens it.
TEST(ProcessIndicator, RowsFillTheWindowAndLineUp) {
    int threeRowsHigh = 0;
    // The pass with three rows has to come first, as it leaves the height that the full window is
    // compared with.
    for (int rows : {3, shell::kProgressRows}) {
        ProcessIndicatorDlg window;
        const std::string longText(120, 'x');
        for (int row = 0; row < rows; ++row) {
            // Row 1 gets 120 characters in both passes, so the short window has to widen as well
            // as the full one.
            window.setRowText(row, row == 1 ? longText : "Step " + std::to_string(row + 1));
            window.setRowPicture(row, row < 2 ? shell::kBitmapStepDone : shell::kBitmapStepRunning);
        }
        window.show();
        QCoreApplication::processEvents();
        std::vector<QRect> marks;
        std::vector<QRect> texts;
        for (int row = 0; row < shell::kProgressRows; ++row) {
            auto* mark = child<QLabel>(&window, ("picture" + std::to_string(row)).c_str());
            auto* text = child<QLabel>(&window, ("text" + std::to_string(row)).c_str());
            // A child counts as visible only once its window is shown, so this check depends on
            // show() above. Rows that were never set must stay hidden.
            EXPECT_EQ(text->isVisible(), row < rows) << rows << " rows, row " << row;
            if (row < rows) {
                marks.push_back(mark->geometry());
                texts.push_back(text->geometry());
            }
        }
        // The distance between the first two marks is the measure for the rest. Later rows may be
        // off by one pixel, which leaves room for rounding in the layout.
        const int pitch = marks[1].y() - marks[0].y();
        for (int row = 0; row < rows; ++row) {
            EXPECT_EQ(marks[row].x(), marks[0].x()) << row;
            EXPECT_EQ(texts[row].x(), texts[0].x()) << row;
            EXPECT_LE(std::abs(texts[row].center().y() - marks[row].center().y()), 1) << row;
            if (row > 0) {
                EXPECT_LE(std::abs(marks[row].y() - marks[row - 1].y() - pitch), 1) << row;
            }
        }
        // QRect::bottom() is the last row of pixels inside the rectangle, so the room below comes
        // out one too large. A mark at y 10 and 16 high ends at 25; in a window 36 high that gives
        // 11 against 10. The tolerance of 2 covers this and one pixel of rounding.
        EXPECT_LE(std::abs((window.height() - marks.back().bottom()) - marks.front().y()), 2)
            << rows << " rows";
        auto* longest = child<QLabel>(&window, "text1");
        // The size hint is the width the text asks for, so a narrower label would cut it off.
        EXPECT_GE(longest->width(), longest->sizeHint().width());
        EXPECT_LE(longest->geometry().right(), window.width());
        if (rows == 3) {
            threeRowsHigh = window.height();
        } else {
            // The full window must be taller by at least three rows, less 3 pixels for rounding:
            // with a pitch of 20 that is 57. This expects kProgressRows to be 6 or more.
            EXPECT_GE(window.height() - threeRowsHigh, 3 * pitch - 3);
        }
    }
}

}  // namespace
}  // namespace qv::gui
