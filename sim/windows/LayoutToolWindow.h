#pragma once
// The simulated layout application's window: the active board as tables of components (with
// their placement), nets and pins, with the board's selection marked. Selecting rows selects
// those objects on the board as a click there would (its SelectionChange event fires); Place
// and Unplace move the selected components on or off the board (PositionsChange fires); Save
// (Ctrl+S) writes the board. Closing the window quits the application, which first asks
// whether to save each changed board.

#include "windows/ToolWindow.h"

class QPushButton;

namespace qv::boardwright {
class BoardwrightHost;
}

namespace qv::simwindows {

class LayoutToolWindow : public ToolWindow {
  public:
    explicit LayoutToolWindow(boardwright::BoardwrightHost& host, QWidget* parent = nullptr);

    void refresh() override;

  protected:
    bool endTool() override;
    bool toolRunning() const override;

  private:
    void picked();
    void place(bool on);
    void save();

    boardwright::BoardwrightHost& host_;
    QTreeWidget* components_;
    QTreeWidget* nets_;
    QTreeWidget* pins_;
    QPushButton* place_;
    QPushButton* unplace_;
    QPushButton* save_;
    QString problem_;  // why the last Place or Unplace was refused
};

}  // namespace qv::simwindows
