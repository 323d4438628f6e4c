// The Qt desktop: message boxes with the caption, icon, buttons and default button asked for,
// answered by the button pressed; file filters in the form Qt's file dialog reads; and a file
// shown in a window of the program's own where no editor can be started.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>

#include "TestSupport.h"
#include "gui/Bindings.h"
#include "gui/QtDesktop.h"
#include "shell/FileViewer.h"
#include "shell/StdDialog.h"

namespace qv::gui {
namespace {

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
        QTextBrowser* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* browser = qobject_cast<QTextBrowser*>(top);
            if (browser && browser->isVisible() &&
                browser->windowTitle().startsWith(QString::fromLatin1(c.name))) {
                window = browser;
            }
        }
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_TRUE(window->isReadOnly());
        EXPECT_EQ(window->toPlainText().trimmed(), QString::fromLatin1(c.shown)) << c.name;
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(desktop.showTextFile(dir.file("missing.txt")));
    shell::setCurrentDesktop(previous);
}

}  // namespace
}  // namespace qv::gui
