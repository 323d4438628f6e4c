#include "gui/Bindings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

#include "app/ListBoxModel.h"

namespace qv::gui {
namespace {

// Which lines of the list box are selected, read from the selection's ranges at once (asking
// line by line walks the whole selection for each).
std::vector<bool> selectedLines(const QListWidget* list) {
    std::vector<bool> selected(static_cast<size_t>(list->count()), false);
    const QItemSelection selection = list->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < list->count();
             ++row) {
            selected[static_cast<size_t>(row)] = true;
        }
    }
    return selected;
}

}  // namespace

QString qs(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string local8(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

void showText(QLineEdit* edit, const std::string& text) {
    QString shown = qs(text);
    if (edit->text() != shown) {
        QSignalBlocker quiet(edit);
        edit->setText(shown);
        // A path too long for the box shows its end, where the file name is; the whole of it
        // is the box's tip.
        edit->setCursorPosition(static_cast<int>(shown.size()));
        edit->setToolTip(shown);
    }
}

void showChecked(QAbstractButton* button, bool checked) {
    if (button->isChecked() != checked) {
        QSignalBlocker quiet(button);
        button->setChecked(checked);
    }
}

void showReadOnly(QLineEdit* edit, bool readOnly) {
    if (edit->isReadOnly() == readOnly) {
        return;
    }
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    QPalette usual = QApplication::palette(edit);
    palette.setColor(QPalette::Base,
                     readOnly ? usual.color(QPalette::Window) : usual.color(QPalette::Base));
    edit->setPalette(palette);
}

void showList(QListWidget* list, const app::ListBoxModel& model) {
    QSignalBlocker quiet(list);
    QSignalBlocker quietSelection(list->selectionModel());
    bool same = list->count() == model.count();
    for (int i = 0; same && i < model.count(); ++i) {
        same = list->item(i)->text() == qs(model.line(i));
    }
    if (!same) {
        // All the lines in one insertion, not a row at a time.
        list->clear();
        QStringList texts;
        texts.reserve(model.count());
        for (const std::string& line : model.lines()) {
            texts << qs(line);
        }
        list->addItems(texts);
        for (int i = 0; i < model.count(); ++i) {
            if (model.line(i).empty()) {
                // A spacer that keeps two lists line by line: nothing to pick.
                list->item(i)->setFlags(Qt::NoItemFlags);
            }
        }
    }
    // The selection set in one change, runs of neighbouring lines as one range each, and only
    // when it differs: a line at a time costs a walk of the selection for every line.
    std::vector<bool> shown = selectedLines(list);
    bool differs = false;
    for (int i = 0; !differs && i < model.count(); ++i) {
        differs = shown[i] != model.selected(i);
    }
    if (differs) {
        QItemSelection want;
        for (int i = 0; i < model.count();) {
            if (!model.selected(i)) {
                ++i;
                continue;
            }
            int last = i;
            while (last + 1 < model.count() && model.selected(last + 1)) {
                ++last;
            }
            want.select(list->model()->index(i, 0), list->model()->index(last, 0));
            i = last + 1;
        }
        list->selectionModel()->select(want, QItemSelectionModel::ClearAndSelect);
    }
    int caret = model.caret().value_or(-1);
    if (caret >= model.count()) {
        caret = -1;
    }
    if (list->currentRow() != caret) {
        list->selectionModel()->setCurrentIndex(
            caret < 0 ? QModelIndex() : list->model()->index(caret, 0),
            QItemSelectionModel::NoUpdate);
    }
    // The selection model was kept quiet: the view repaints what changed on its own.
    list->viewport()->update();
}

void readList(const QListWidget* list, app::ListBoxModel& model) {
    if (list->count() != model.count()) {
        return;  // the lines are being replaced; nothing the user picked is left to read
    }
    std::vector<bool> selected = selectedLines(list);
    for (int i = 0; i < model.count(); ++i) {
        model.setSelected(i, selected[i]);
    }
    int caret = list->currentRow();
    model.setCaret(caret < 0 ? std::nullopt : std::optional<int>(caret));
}

}  // namespace qv::gui
