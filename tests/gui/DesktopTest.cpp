// The Qt desktop: message boxes with the caption, icon, buttons and default button asked for,
// answered by the button pressed; file filters in the form Qt's file dialog reads; and a file
// shown in a window of the program's own where no editor can be started, one window a file,
// closed as such windows are.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <vector>

#include "TestSupport.h"
#include "gui/Bindings.h"
#include "gui/QtDesktop.h"
#include "gui/TextWindow.h"
#include "shell/FileViewer.h"
#include "shell/StdDialog.h"

namespace qv::gui {
namespace {

// The open text windows of the file named `name` (the name starts the title).
std::vector<TextWindow*> textWindowsOf(const std::string& name) {
    std::vector<TextWindow*> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<TextWindow*>(top);
        if (window && window->isVisible() &&
            window->windowTitle().startsWith(QString::fromStdString(name) + QLatin1Char(' '))) {
            found.push_back(window);
        }
    }
    return found;
}

TEST(QtDesktop, MessageBoxShowsWhatWasAskedAndGivesTheButtonPressed) {
    QtDesktop desktop;
    shell::Desktop* previous = shell::setCurrentDesktop(&desktop);
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    QStringList buttons;
    // The box is looked at, and No pressed, once it is on screen.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        icon = box->icon();
        defaultButton = box->defaultButton()->text();
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
        }
        box->button(QMessageBox::No)->click();
    });
    shell::StdDialog dialog;
    dialog.SetDefaultButton(2);
    int answer = dialog.AskYesNoCancel("Overwrite part 7400?");
    shell::setCurrentDesktop(previous);

    EXPECT_EQ(answer, shell::kAnswerNo);
    EXPECT_EQ(title, QStringLiteral("Quorvane"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(defaultButton, QStringLiteral("&No"));
    EXPECT_EQ(buttons.size(), 3);
}

TEST(QtDesktop, FileFiltersReadAsQtReadsThem) {
    struct Case {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"BWRT Files|*.pcb;*.job||", "BWRT Files (*.pcb *.job)"},
        {"All Files (*.*)|*.*||", "All Files (*.*)"},
        {"Library Files (*.pt3) |*.pt3 ||", "Library Files (*.pt3)"},
        {"Boardwright ECO Files (*.eco)|*.eco|All Files (*.*)|*.*||",
         "Boardwright ECO Files (*.eco);;All Files (*.*)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QtFileFilter(c.filter), QString::fromLatin1(c.qt)) << c.filter;
    }
}

TEST(QtDesktop, FileNoEditorCanShowOpensInATextWindow) {
    struct Case {
        const char* name;
        const char* text;
        const char* shown;  // what the window reads
    } cases[] = {
        {"PCB.ERR", "# 2 warnings\n", "# 2 warnings"},
        {"manual.md", "# Quorvane\n\nThe *sheet*.\n", "Quorvane\nThe sheet."},
    };
    test::TempDir dir;
    // Neither the classic editor nor the desktop's opener is on the path.
    test::ScopedEnv path("PATH", dir.file("empty"));
    QtDesktop desktop;
    // A warning, should one come, is answered at once rather than waited on.
    QStringList boxes;
    desktop.setUnattended([&boxes](QWidget*, const QString& what) { boxes << what; });
    shell::Desktop* previous = shell::setCurrentDesktop(&desktop);
    shell::EditorFileViewer viewer([] { return std::string(); });
    for (const Case& c : cases) {
        test::writeFile(dir.file(c.name), c.text);
        viewer.show(dir.file(c.name));
        std::vector<TextWindow*> open = textWindowsOf(c.name);
        ASSERT_EQ(open.size(), 1u) << c.name;
        QTextBrowser* window = open[0]->browser();
        EXPECT_TRUE(window->isReadOnly());
        EXPECT_EQ(window->toPlainText().trimmed(), QString::fromLatin1(c.shown)) << c.name;
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(desktop.showTextFile(dir.file("missing.txt")));
    shell::setCurrentDesktop(previous);
}

// A text window closes with its Close button, Escape or Ctrl+W; showing the same file again
// reuses its window, which reads the file anew; it stands beside the program's other windows.
TEST(QtDesktop, TextWindowsCloseWithTheUsualKeysAndOneAFile) {
    test::TempDir dir;
    const std::string path = dir.file("PCB.ERR");
    test::writeFile(path, "first\n");
    QtDesktop desktop;
    QWidget other;
    other.setWindowTitle(QStringLiteral("the sheet"));
    other.setGeometry(0, 0, 120, 100);
    other.show();

    struct Closing {
        const char* how;
        std::function<void(TextWindow*)> close;
    } ways[] = {
        {"Close",
         [](TextWindow* w) {
             QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
         }},
        {"Escape", [](TextWindow* w) { QTest::keyClick(w->browser(), Qt::Key_Escape); }},
        {"Ctrl+W",
         [](TextWindow* w) { QTest::keyClick(w->browser(), Qt::Key_W, Qt::ControlModifier); }},
    };
    for (const Closing& way : ways) {
        ASSERT_TRUE(desktop.showTextFile(path)) << way.how;
        std::vector<TextWindow*> open = textWindowsOf("PCB.ERR");
        ASSERT_EQ(open.size(), 1u) << way.how;
        TextWindow* window = open[0];
        EXPECT_EQ(window->windowTitle(),
                  QStringLiteral("PCB.ERR - ") + QString::fromStdString(path));
        EXPECT_FALSE(window->frameGeometry().intersects(other.frameGeometry())) << way.how;
        QApplication::setActiveWindow(window);
        window->browser()->setFocus();
        QPointer<TextWindow> watched(window);
        way.close(window);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watched.isNull() || !watched->isVisible()) << way.how;
    }

    // Shown again while open: the same window, with the file as it is now.
    ASSERT_TRUE(desktop.showTextFile(path));
    test::writeFile(path, "second\n");
    ASSERT_TRUE(desktop.showTextFile(path));
    std::vector<TextWindow*> open = textWindowsOf("PCB.ERR");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->browser()->toPlainText().trimmed(), QStringLiteral("second"));
}

}  // namespace
}  // namespace qv::gui
