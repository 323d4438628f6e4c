#pragma once
// What the two simulated tools' windows share: a top-level window that reads its tool's state
// a few times a second (the tools change it through automation, from the program, at any
// time), and tables of objects whose rows carry a key and whose selection mirrors the tool's.
// A selection the user makes in a table goes to the tool as a click in the tool would.
// Closing the window ends its tool, as closing the tool's own program would; the window comes
// back when the tool is started again (a client connecting to it).

#include <QStringList>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <set>
#include <vector>

class QCloseEvent;
class QLabel;
class QTimer;

namespace qv::simwindows {

// One row of a table: its texts and the key that names the object.
struct Row {
    QStringList texts;
    QString key;
    bool operator==(const Row&) const = default;
};

class ToolWindow : public QWidget {
  public:
    explicit ToolWindow(QWidget* parent = nullptr);

    // Reads the tool's state now and shows it.
    virtual void refresh() = 0;

  protected:
    // Ends the tool as its own program ends when its window is closed, asking first about
    // unsaved work; false when the user chose to keep it running.
    virtual bool endTool() = 0;
    // Whether the tool runs (and answers).
    virtual bool toolRunning() const = 0;
    void closeEvent(QCloseEvent* event) override;

    // A table with these column headings, its rows selectable several at once; `picked` runs
    // when the user changes its selection. A change made without Ctrl first clears the other
    // tables, so that `picked` reads the whole new selection from the tables.
    QTreeWidget* makeTable(const char* name, const QStringList& headings,
                           std::function<void()> picked);
    // The rows shown (rebuilt only when they differ, so the view keeps its place) and the
    // rows whose keys are in `selected` marked, without running `picked`.
    void showRows(QTreeWidget* table, const std::vector<Row>& rows,
                  const std::set<QString>& selected);
    // The keys of the rows the user selected.
    static std::vector<QString> selectedKeys(const QTreeWidget* table);
    // The title: the tool, and its document when one is open ("Tool - document").
    void showTitle(const QString& tool, const QString& document);

    QLabel* header_;

  private:
    std::vector<QTreeWidget*> tables_;
    QTimer* poll_;
    bool endedWithWindow_ = false;
};

// Key helpers: parts joined by a separator no name contains.
QString makeKey(const QStringList& parts);
QStringList splitKey(const QString& key);

}  // namespace qv::simwindows
