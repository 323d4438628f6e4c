/*
 * Drives the refresh cycle and the tables that the tool windows share. toolChanged lets the
 * subclass note a change at once and starts a timer; when it fires, refresh calls the subclass's
 * readTool, which fills its tables through showRows. showing_ is set while code changes a
 * selection, so that only a change by the user reaches the picked callback. closeEvent ends the
 * tool and sets endedWithWindow_, by which a later refresh knows to show the window again.
 */
#include "windows/ToolWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace qv::simwindows {

ToolTableModel::ToolTableModel(QStringList headings, Text text, QObject* parent)
    : QAbstractTableModel(parent), headings_(std::move(headings)), text_(std::move(text)) {}

int ToolTableModel::rowCount(const QModelIndex& parent) const {
    // The views are tree views and ask for the children of each row too; 0 for a valid parent
    // keeps the table flat.
    return parent.isValid() ? 0 : rows_;
}

int ToolTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant ToolTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) {
        return {};
    }
    return text_(index.row(), index.column());
}

QVariant ToolTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headings_.size()) {
        return headings_[section];
    }
    return {};
}

bool ToolTableModel::setRows(int rows, bool fresh) {
    if (fresh) {
        // A reset makes the view drop its selection along with its rows, so showRows has to mark
        // the selected rows again afterwards.
        beginResetModel();
        rows_ = rows;
        endResetModel();
        return true;
    }
    if (rows > rows_) {
        // Going from 5 rows to 8 announces rows 5 to 7. The announcement must come before rows_
        // changes, as Qt's model protocol demands, and the rows already there keep their
        // selection.
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows_ > 0) {
        // The view reads again only the rows it shows.
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    }
    return false;
}

ToolWindow::ToolWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("header"));
    header_->setWordWrap(true);
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    // An interval of 0 fires once the events already waiting are handled, so a burst of changes
    // ends in one refresh.
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, [this] { refresh(); });
}

void ToolWindow::refresh() {
    // A direct refresh already shows the newest state, so a scheduled one is dropped.
    pending_->stop();
    ++refreshes_;
    // A tool started again after its window closed it: the window comes back with it.
    if (endedWithWindow_ && toolRunning()) {
        endedWithWindow_ = false;
        show();
    }
    readTool();
}

void ToolWindow::toolChanged() {
    noteChange();
    if (!pending_->isActive()) {
        pending_->start();
    }
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    // A tool that is not running lets the window close at once; a false from endTool keeps the
    // window open.
    if (toolRunning() && !endTool()) {
        event->ignore();
        return;
    }
    // Set only after endTool, so a refresh made inside it does not take the window for one to
    // bring back.
    endedWithWindow_ = true;
    event->accept();
}

QTreeView* ToolWindow::makeTable(const char* name, const QStringList& headings,
                                 ToolTableModel::Text text, std::function<void()> picked) {
    auto* table = new QTreeView(this);
    table->setObjectName(QString::fromLatin1(name));
    // Comes before the connection below, because setModel gives the view a new selection model.
    table->setModel(new ToolTableModel(headings, std::move(text), table));
    table->setRootIsDecorated(false);
    table->setItemsExpandable(false);
    table->setUniformRowHeights(true);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAllColumnsShowFocus(true);
    table->header()->setStretchLastSection(true);
    tables_.push_back(table);
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, table, picked = std::move(picked)] {
                if (showing_) {
                    return;
                }
                // A row clicked replaces the whole selection, as a click in the drawing does;
                // with Ctrl held it adds to it.
                if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) {
                    // Clearing the other tables fires their selectionChanged as well; the flag
                    // makes those calls return early, so picked runs once, after all tables are
                    // settled.
                    showing_ = true;
                    for (QTreeView* other : tables_) {
                        if (other != table) {
                            other->selectionModel()->clearSelection();
                        }
                    }
                    showing_ = false;
                }
                picked();
            });
    return table;
}

void ToolWindow::showRows(QTreeView* table, int rows, bool fresh,
                          const std::vector<int>& selected) {
    showing_ = true;
    auto* model = static_cast<ToolTableModel*>(table->model());
    // The columns fit their contents whenever the table starts afresh or fills from empty.
    const bool wasEmpty = model->rowCount() == 0;
    if (model->setRows(rows, fresh) || (wasEmpty && rows > 0)) {
        // The last column is left out, since it stretches to fill the width.
        for (int c = 0; c + 1 < model->columnCount(); ++c) {
            table->resizeColumnToContents(c);
        }
    }
    // Nothing is selected anew when the marks are already right. The comparison relies on the list
    // being ascending and free of duplicates.
    if (selectedRows(table) != selected) {
        // One change of the whole selection: runs of neighbouring rows as one range each.
        QItemSelection want;
        const int last = model->columnCount() - 1;
        // Rows 2, 3, 4, 7 become the ranges 2 to 4 and 7 to 7. A run that reaches beyond the
        // table's rows is left out whole.
        for (size_t i = 0; i < selected.size();) {
            size_t j = i + 1;
            while (j < selected.size() && selected[j] == selected[j - 1] + 1) {
                ++j;
            }
            if (selected[i] >= 0 && selected[j - 1] < rows) {
                want.append(QItemSelectionRange(model->index(selected[i], 0),
                                                model->index(selected[j - 1], last)));
            }
            i = j;
        }
        table->selectionModel()->select(want, QItemSelectionModel::ClearAndSelect);
    }
    showing_ = false;
}

std::vector<int> ToolWindow::selectedRows(const QTreeView* table) {
    std::vector<int> rows;
    const QItemSelection selection = table->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    // Ranges come in the order they were selected, not by row, so the rows are sorted before
    // duplicates are dropped.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ToolWindow::bringIntoView(QTreeView* table, int row) {
    if (row >= 0 && row < table->model()->rowCount()) {
        table->scrollTo(table->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
    }
}

void ToolWindow::showTitle(const QString& tool, const QString& document) {
    const QString title = document.isEmpty() ? tool : tool + QStringLiteral(" - ") + document;
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

}  // namespace qv::simwindows
