#include "windows/ToolWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

namespace qv::simwindows {
namespace {

// How often the windows look at their tool again.
constexpr int kPollMilliseconds = 250;
constexpr QChar kKeySeparator = QChar(0x1f);

}  // namespace

QString makeKey(const QStringList& parts) {
    return parts.join(kKeySeparator);
}

QStringList splitKey(const QString& key) {
    return key.split(kKeySeparator);
}

ToolWindow::ToolWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    header_ = new QLabel(this);
    header_->setObjectName(QStringLiteral("header"));
    header_->setWordWrap(true);
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMilliseconds);
    connect(poll_, &QTimer::timeout, this, [this] {
        if (endedWithWindow_ && toolRunning()) {
            endedWithWindow_ = false;
            show();
        }
        refresh();
    });
    poll_->start();
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    if (toolRunning() && !endTool()) {
        event->ignore();
        return;
    }
    endedWithWindow_ = true;
    event->accept();
}

QTreeWidget* ToolWindow::makeTable(const char* name, const QStringList& headings,
                                   std::function<void()> picked) {
    auto* table = new QTreeWidget(this);
    table->setObjectName(QString::fromLatin1(name));
    table->setColumnCount(static_cast<int>(headings.size()));
    table->setHeaderLabels(headings);
    table->setRootIsDecorated(false);
    table->setUniformRowHeights(true);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setAllColumnsShowFocus(true);
    table->header()->setStretchLastSection(true);
    tables_.push_back(table);
    connect(table, &QTreeWidget::itemSelectionChanged, this,
            [this, table, picked = std::move(picked)] {
                // A row clicked replaces the whole selection, as a click in the drawing does;
                // with Ctrl held it adds to it.
                if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) {
                    for (QTreeWidget* other : tables_) {
                        if (other != table) {
                            // The table's own signal alone is held back: its rows learn of
                            // the change from the selection model's.
                            QSignalBlocker quiet(other);
                            other->clearSelection();
                        }
                    }
                }
                picked();
            });
    return table;
}

void ToolWindow::showRows(QTreeWidget* table, const std::vector<Row>& rows,
                          const std::set<QString>& selected) {
    QSignalBlocker quiet(table);
    QSignalBlocker quietSelection(table->selectionModel());
    bool same = table->topLevelItemCount() == static_cast<int>(rows.size());
    for (int i = 0; same && i < table->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = table->topLevelItem(i);
        same = item->data(0, Qt::UserRole).toString() == rows[i].key;
        for (int c = 0; same && c < rows[i].texts.size(); ++c) {
            same = item->text(c) == rows[i].texts[c];
        }
    }
    if (!same) {
        table->clear();
        for (const Row& row : rows) {
            auto* item = new QTreeWidgetItem(table, row.texts);
            item->setData(0, Qt::UserRole, row.key);
        }
        for (int c = 0; c + 1 < table->columnCount(); ++c) {
            table->resizeColumnToContents(c);
        }
    }
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = table->topLevelItem(i);
        bool want = selected.count(item->data(0, Qt::UserRole).toString()) != 0;
        if (item->isSelected() != want) {
            item->setSelected(want);
        }
    }
    table->viewport()->update();
}

std::vector<QString> ToolWindow::selectedKeys(const QTreeWidget* table) {
    std::vector<QString> keys;
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = table->topLevelItem(i);
        if (item->isSelected()) {
            keys.push_back(item->data(0, Qt::UserRole).toString());
        }
    }
    return keys;
}

void ToolWindow::showTitle(const QString& tool, const QString& document) {
    const QString title = document.isEmpty() ? tool : tool + QStringLiteral(" - ") + document;
    if (windowTitle() != title) {
        setWindowTitle(title);
    }
}

}  // namespace qv::simwindows
