// The Qt desktop: message boxes with the caption, icon, buttons and default button asked for,
// answered by the button pressed; and file filters in the form Qt's file dialog reads.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "gui/Bindings.h"
#include "gui/QtDesktop.h"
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

}  // namespace
}  // namespace qv::gui
