/*
 * Turns the program's requests for boxes, prompts, help and progress into Qt windows. Boxes and
 * prompts normally block in exec() until the user answers; once a watcher is set they are only
 * shown, handed to it and answered at once, so setUnattended() has to come before the first
 * request it should cover. Text windows outlive the call that opens them: they are kept in a list
 * of guarded pointers, which turn null when a window is destroyed, and that list serves to find a
 * file's window again, to offset new ones and to delete the rest at the end.
 */
#include "gui/QtDesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "gui/Bindings.h"
#include "gui/ProcessIndicatorDlg.h"
#include "gui/TextWindow.h"
#include "platform/Process.h"

namespace qv::gui {
namespace {

using shell::BoxButtons;
using shell::BoxIcon;

QMessageBox::Icon qtIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Information:
            return QMessageBox::Information;
        case BoxIcon::Exclamation:
            return QMessageBox::Warning;
        case BoxIcon::Stop:
            return QMessageBox::Critical;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::None:
            break;
    }
    // Reached for BoxIcon::None and for any value without a case above.
    return QMessageBox::NoIcon;
}

// The buttons of a set, in the window system's order, with the answer each gives.
std::vector<std::pair<QMessageBox::StandardButton, int>> buttonsOf(BoxButtons buttons) {
    using B = QMessageBox;
    switch (buttons) {
        case BoxButtons::Ok:
            return {{B::Ok, shell::kIdOk}};
        case BoxButtons::OkCancel:
            return {{B::Ok, shell::kIdOk}, {B::Cancel, shell::kIdCancel}};
        case BoxButtons::AbortRetryIgnore:
            return {{B::Abort, shell::kIdAbort},
                    {B::Retry, shell::kIdRetry},
                    {B::Ignore, shell::kIdIgnore}};
        case BoxButtons::YesNoCancel:
            return {{B::Yes, shell::kIdYes}, {B::No, shell::kIdNo}, {B::Cancel, shell::kIdCancel}};
        case BoxButtons::YesNo:
            return {{B::Yes, shell::kIdYes}, {B::No, shell::kIdNo}};
        case BoxButtons::RetryCancel:
            return {{B::Retry, shell::kIdRetry}, {B::Cancel, shell::kIdCancel}};
    }
    // A value without a case gets a lone OK button. The list is thus never empty, which
    // messageBox() relies on when it falls back on index 0.
    return {{B::Ok, shell::kIdOk}};
}

}  // namespace

// Reads the filter as pairs of description and patterns. "Text (*.txt)|*.txt||" splits into "Text
// (*.txt)", "*.txt" and two empty parts; the first pair makes an entry and the empty pair ends the
// loop. A last part without a partner is ignored, and an empty filter gives an empty text, for
// which filePrompt() sets no filter.
QString QtFileFilter(const std::string& filter) {
    QStringList entries;
    QStringList parts = qs(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
        }
        // SkipEmptyParts drops only parts with nothing in them; those that held just spaces become
        // empty through the trimming and go here.
        patterns.removeAll(QString());
        if (description.isEmpty() && patterns.isEmpty()) {
            break;  // the closing "||"
        }
        // Qt reads the patterns from the last parenthesised group of the text: it must hold
        // exactly the patterns of the entry.
        qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (description.endsWith(QLatin1Char(')')) && open >= 0) {
            // "Text (*.txt)" becomes "Text", and the group is then rebuilt from the entry's own
            // patterns, so that it does not appear twice.
            description = description.left(open).trimmed();
        }
        entries << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

QtDesktop::~QtDesktop() {
    // The text windows are made without a parent, so no parent deletes them. For a window that is
    // already gone the pointer is null, and deleting null does nothing.
    for (const QPointer<TextWindow>& window : textWindows_) {
        delete window.data();
    }
}

int QtDesktop::messageBox(const shell::MessageBoxRequest& request) {
    // A hidden or missing main window cannot serve as the parent; the box then stands alone and,
    // by the modality below, blocks the whole application.
    QMessageBox box(mainWindow_ && mainWindow_->isVisible() ? mainWindow_.data() : nullptr);
    // Modal to the main window alone: the tools stay usable meanwhile, as they would in
    // programs of their own, and their events are still handled.
    box.setWindowModality(box.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    box.setWindowTitle(qs(request.caption));
    box.setText(qs(request.text));
    box.setIcon(qtIcon(request.icon));
    // Keeps Qt from guessing that a text with angle brackets in it is rich text and swallowing
    // them as tags.
    box.setTextFormat(Qt::PlainText);
    auto buttons = buttonsOf(request.buttons);
    // Filled in the order of `buttons`, so that one index finds both the button and its answer.
    std::vector<QPushButton*> made;
    for (const auto& [button, answer] : buttons) {
        made.push_back(box.addButton(button));
    }
    // The request counts its buttons from 1. With Yes and No, 2 gives index 1, the No button; 0 or
    // 3 is out of range and gives index 0, the Yes button.
    int defaultIndex =
        request.defaultButton >= 1 && request.defaultButton <= static_cast<int>(made.size())
            ? request.defaultButton - 1
            : 0;
    box.setDefaultButton(made[defaultIndex]);

    if (watcher_) {
        // show() returns at once where exec() would wait. The box lives only until this method
        // returns, so the watcher must not keep the pointer.
        box.show();
        watcher_(&box, QStringLiteral("message"));
        std::cerr << request.caption << ": " << request.text << '\n';
        return buttons[defaultIndex].second;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (made[i] == clicked) {
            return buttons[i].second;
        }
    }
    // No button of the set was recorded as clicked, for instance because the box was closed
    // without one. Callers can therefore get kIdCancel from a set that has no Cancel button.
    return shell::kIdCancel;
}

bool QtDesktop::isMainWindowMinimised() {
    return mainWindow_ && mainWindow_->isMinimized();
}

void QtDesktop::restoreMainWindow() {
    if (mainWindow_) {
        mainWindow_->showNormal();
    }
}

std::optional<std::string> QtDesktop::openFile(const shell::FilePromptRequest& prompt) {
    return filePrompt(false, prompt);
}

std::optional<std::string> QtDesktop::saveFile(const shell::FilePromptRequest& prompt) {
    return filePrompt(true, prompt);
}

// Serves both prompts, `save` choosing between them. An empty result means that nothing was
// chosen, whether the user cancelled or the run is unattended.
std::optional<std::string> QtDesktop::filePrompt(bool save,
                                                 const shell::FilePromptRequest& prompt) {
    QFileDialog dialog(mainWindow_ && mainWindow_->isVisible() ? mainWindow_.data() : nullptr);
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // Qt's own dialog: the same on every desktop, and under the offscreen platform.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(
        save ? QFileDialog::AnyFile
             : (prompt.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    // The option is a negative: the question before overwriting stays on only for a save prompt
    // that asks for it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && prompt.overwritePrompt));
    dialog.setWindowTitle(prompt.title.empty()
                              ? (save ? QStringLiteral("Save As") : QStringLiteral("Open"))
                              : qs(prompt.title));
    QString filter = QtFileFilter(prompt.filter);
    if (!filter.isEmpty()) {
        dialog.setNameFilter(filter);
    }
    if (!prompt.defaultExtension.empty()) {
        dialog.setDefaultSuffix(qs(prompt.defaultExtension));
    }
    if (!prompt.initialDirectory.empty()) {
        // Set before the file name, because selectFile() with an absolute path moves the dialog to
        // that file's folder, which then wins over this one.
        dialog.setDirectory(qs(prompt.initialDirectory));
    }
    if (!prompt.fileName.empty()) {
        dialog.selectFile(qs(prompt.fileName));
    }
    if (watcher_) {
        dialog.show();
        watcher_(&dialog, save ? QStringLiteral("save") : QStringLiteral("open"));
        std::cerr << local8(dialog.windowTitle()) << ": (cancelled, no one to answer)\n";
        return std::nullopt;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return local8(dialog.selectedFiles().constFirst());
}

void QtDesktop::beginWaitCursor() {
    // Qt keeps override cursors on a stack, so nested calls each need their own endWaitCursor()
    // before the normal cursor returns.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtDesktop::endWaitCursor() {
    if (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
}

bool QtDesktop::startHelp(const std::string& document) {
    // Unattended, no viewer is started and the watcher is not called; the request is only printed
    // and counts as done.
    if (watcher_) {
        std::cerr << "Help: " << document << '\n';
        return true;
    }
    // Qt finds the desktop's viewer through its opener; without one it would only warn.
    if (platform::programExists("xdg-open") &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(qs(document)))) {
        // Success means that the document was handed to the opener, not that a viewer has shown
        // it.
        return true;
    }
    return showTextFile(document);
}

bool QtDesktop::showTextFile(const std::string& path) {
    // The absolute path identifies a file's window. Links are not resolved, so a file reached by
    // two paths gets two windows.
    const QString file = QFileInfo(qs(path)).absoluteFilePath();
    // Clears the windows that are gone first, since the loop below uses each pointer without
    // testing it.
    std::erase_if(textWindows_, [](const QPointer<TextWindow>& open) { return open.isNull(); });
    // One window a file: shown again, it reads the file anew and comes to the front.
    for (const QPointer<TextWindow>& open : textWindows_) {
        if (open->path() == file) {
            if (!open->load(file)) {
                return false;
            }
            open->showNormal();
            open->raise();
            open->activateWindow();
            return true;
        }
    }
    auto window = std::make_unique<TextWindow>();
    if (!window->load(file)) {
        return false;
    }
    // Placed before it is shown and before it joins the list, so that the window does not count
    // itself when its offset is worked out.
    placeBesideOthers(window.get());
    window->show();
    // From here the list is what the destructor deletes from; a window whose load failed was freed
    // by the unique_ptr instead.
    textWindows_.emplace_back(window.release());
    return true;
}

void QtDesktop::placeBesideOthers(QWidget* window) const {
    // Where the program's other windows (the sheet, the tools', the dialogs) stand.
    std::vector<QRect> others;
    QRect all;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        // Popups and tool tips have other window types and are passed over. Text windows are left
        // out too, since they may overlap one another and are told apart by the offset below.
        if (top != window && top->isVisible() && (type == Qt::Window || type == Qt::Dialog) &&
            !dynamic_cast<TextWindow*>(top)) {
            others.push_back(top->frameGeometry());
            all |= others.back();
        }
    }
    QScreen* screen = mainWindow_ ? mainWindow_->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // At most nine tenths of the free area: 922 by 691 on the fallback screen of 1024 by 768.
    window->resize(window->size().boundedTo(room.size() * 9 / 10));
    const QSize size = window->frameGeometry().size();
    // A further text window a little down and to the right of the one before.
    const int open = static_cast<int>(
        std::count_if(textWindows_.begin(), textWindows_.end(),
                      [](const QPointer<TextWindow>& w) { return !w.isNull() && w->isVisible(); }));
    // With two text windows visible the third moves by 48 pixels each way; with eight the offset
    // is back at 0, so that it cannot grow without end.
    const QPoint step(24 * (open % 8), 24 * (open % 8));

    // The first place on the screen that covers none of them: to the right of them all, below
    // the sheet, below them all; else the far corner, away from the tools at the top left.
    constexpr int kGap = 10;
    std::vector<QPoint> places;
    if (others.empty()) {
        places.push_back(room.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        places.push_back(QPoint(all.right() + kGap, all.top()));
        if (mainWindow_ && mainWindow_->isVisible()) {
            const QRect sheet = mainWindow_->frameGeometry();
            places.push_back(QPoint(sheet.left(), sheet.bottom() + kGap));
            places.push_back(QPoint(sheet.right() + kGap, sheet.top()));
        }
        places.push_back(QPoint(all.left(), all.bottom() + kGap));
    }
    // Used when no place fits. On a free area of 1920 by 1080 at the origin, a window of 900 by
    // 700 goes to (1019, 379), since QRect's right() and bottom() are 1919 and 1079. The offset is
    // not added here.
    QPoint at(room.right() - size.width(), room.bottom() - size.height());
    for (const QPoint& place : places) {
        // Tested with the offset included. With the others spanning x from 100 to 899, the first
        // place starts at 909; a window 900 wide ends at 1808 and fits a width of 1920, but with
        // an offset of 120 it would end at 1928, and the next place is tried.
        const QRect there(place + step, size);
        if (room.contains(there) &&
            std::none_of(others.begin(), others.end(),
                         [&there](const QRect& other) { return other.intersects(there); })) {
            at = there.topLeft();
            break;
        }
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A window too large for the screen, say because of its minimum size, then starts
    // at the left and top edges.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    window->move(at);
}

}  // namespace qv::gui

namespace qv::gui {

std::unique_ptr<shell::ProgressIndicator> QtDesktop::createProgressIndicator() {
    auto window = std::make_unique<ProcessIndicatorDlg>();
    if (watcher_) {
        // The callback holds its own copy, so it still works if the desktop's watcher is replaced,
        // or the desktop is gone, before the window closes.
        Watcher watcher = watcher_;
        window->setOnClose(
            [watcher](QWidget* closing) { watcher(closing, QStringLiteral("process-indicator")); });
    }
    window->show();
    // The workflow holds the event loop from here on: the window is mapped and painted now.
    // What the user does meanwhile waits for the end of the run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return window;
}

}  // namespace qv::gui
