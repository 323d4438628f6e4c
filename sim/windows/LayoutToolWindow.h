#pragma once
// The simulated layout application's window: the active board as tables of components (with
// their placement), nets and pins, with the board's selection marked. Selecting rows selects
// those objects on the board as a click there would (its SelectionChange event fires); Place
// and Unplace move the selected components on or off the board (PositionsChange fires); Save
// (Ctrl+S) writes the board. A selection made elsewhere is scrolled to its first object's
// row. Closing the window quits the application, which first asks whether to save each
// changed board.

#include <memory>
#include <vector>

#include "boardwright/Application.h"
#include "windows/ToolWindow.h"

class QPushButton;

namespace qv::boardwright {
class BoardwrightHost;
}

namespace qv::simwindows {

class LayoutToolWindow : public ToolWindow {
  public:
    explicit LayoutToolWindow(boardwright::BoardwrightHost& host, QWidget* parent = nullptr);
    ~LayoutToolWindow() override;

  protected:
    void readTool() override;
    bool endTool() override;
    bool toolRunning() const override;

  private:
    // A pin row: its component (index in the board's components), its part type, its place
    // among the part type's pin numbers, and its net (-1 when none).
    struct PinRow {
        int component = 0;
        int partType = 0;
        int pin = 0;
        int net = -1;
    };

    // The active board of the running application, or null.
    std::shared_ptr<boardwright::Document> document() const;
    // A row's texts, read from the active board as it is now.
    QString componentText(int row, int column) const;
    QString netText(int row, int column) const;
    QString pinText(int row, int column) const;
    // The pin rows and the look-ups the rows' texts need, found once a look through hash
    // tables made for it.
    void index(const designdata::AsciiDesign& board);
    void picked();
    void place(bool on);
    void save();

    boardwright::BoardwrightHost& host_;
    int listener_ = 0;
    QTreeView* components_;
    QTreeView* nets_;
    QTreeView* pins_;
    QPushButton* place_;
    QPushButton* unplace_;
    QPushButton* save_;
    QString problem_;  // why the last Place or Unplace was refused
    // What the tables stand for, from the last look.
    const boardwright::Document* shown_ = nullptr;  // compared only, never followed
    std::vector<int> placementOf_;                  // by component: index in the placements
    std::vector<int> firstPinRow_;                  // by component, and one past the last
    std::vector<PinRow> pinRows_;
    boardwright::Selection shownSelection_;
    bool pickedHere_ = false;  // the selection to show next was made in this window
};

}  // namespace qv::simwindows
