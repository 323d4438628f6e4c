#include "gui/Bindings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include "app/ListBoxModel.h"

namespace qv::gui {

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
        list->clear();
        for (const std::string& line : model.lines()) {
            auto* item = new QListWidgetItem(qs(line), list);
            if (line.empty()) {
                // A spacer that keeps two lists line by line: nothing to pick.
                item->setFlags(Qt::NoItemFlags);
            }
        }
    }
    for (int i = 0; i < model.count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (item->isSelected() != model.selected(i)) {
            item->setSelected(model.selected(i));
        }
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
    for (int i = 0; i < model.count(); ++i) {
        model.setSelected(i, list->item(i)->isSelected());
    }
    int caret = list->currentRow();
    model.setCaret(caret < 0 ? std::nullopt : std::optional<int>(caret));
}

}  // namespace qv::gui
