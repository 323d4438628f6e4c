#pragma once
// What the two simulated tools' windows share: a top-level window that shows its tool's state
// and looks again whenever the tool tells its host of a change (an automation call, an event,
// the tool started or ended), once for a whole burst of them, so that a window on an idle tool
// costs nothing. Its tables are views on models that read a row's texts from the tool only when
// the row is shown; their selection mirrors the tool's. A selection the user makes in a table
// goes to the tool as a click in the tool would. Closing the window ends its tool, as closing
// the tool's own program would; the window comes back when the tool is started again (a client
// connecting to it).

#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <vector>

class QCloseEvent;
class QLabel;
class QTimer;

namespace qv::simwindows {

// The rows of one table: how many there are, and a row's texts read when the view asks for
// them (the row's object looked up in the tool's state as it is then).
class ToolTableModel : public QAbstractTableModel {
  public:
    using Text = std::function<QString(int row, int column)>;
    ToolTableModel(QStringList headings, Text text, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // `rows` rows from now on. `fresh`: other objects than before (another document, another
    // sheet), so the table starts afresh; otherwise rows come or go at its end and the rows
    // shown are read again, so the view keeps its place. True when the table started afresh.
    bool setRows(int rows, bool fresh);

  private:
    QStringList headings_;
    Text text_;
    int rows_ = 0;
};

class ToolWindow : public QWidget {
  public:
    explicit ToolWindow(QWidget* parent = nullptr);

    // Reads the tool's state now and shows it.
    void refresh();
    // The tool changed: one refresh is scheduled for when the event loop is next free, however
    // many changes come before it. What the window notes of each change (noteChange) is noted
    // now.
    void toolChanged();
    // How many times the window has read its tool.
    int refreshes() const { return refreshes_; }

  protected:
    // Reads the tool's state and shows it (refresh() without its bookkeeping).
    virtual void readTool() = 0;
    // Runs at every change the tool tells of, as it happens: kept short, as a pass of
    // thousands of objects calls it for each.
    virtual void noteChange() {}
    // Ends the tool as its own program ends when its window is closed, asking first about
    // unsaved work; false when the user chose to keep it running.
    virtual bool endTool() = 0;
    // Whether the tool runs (and answers).
    virtual bool toolRunning() const = 0;
    void closeEvent(QCloseEvent* event) override;

    // A table with these column headings whose texts `text` gives, its rows selectable several
    // at once; `picked` runs when the user changes its selection. A change made without Ctrl
    // first clears the other tables, so that `picked` reads the whole new selection from the
    // tables.
    QTreeView* makeTable(const char* name, const QStringList& headings, ToolTableModel::Text text,
                         std::function<void()> picked);
    // The table shows `rows` rows (ToolTableModel::setRows) with the rows `selected` (in
    // ascending order) marked, without running `picked`.
    void showRows(QTreeView* table, int rows, bool fresh, const std::vector<int>& selected);
    // The rows the user selected, in ascending order.
    static std::vector<int> selectedRows(const QTreeView* table);
    // Scrolls the table so that the row shows.
    static void bringIntoView(QTreeView* table, int row);
    // The title: the tool, and its document when one is open ("Tool - document").
    void showTitle(const QString& tool, const QString& document);

    QLabel* header_;

  private:
    std::vector<QTreeView*> tables_;
    QTimer* pending_;
    int refreshes_ = 0;
    bool showing_ = false;  // the window itself is changing the tables' selection
    bool endedWithWindow_ = false;
};

}  // namespace qv::simwindows
