#pragma once
// The simulated schematic editor's window: the active document's active sheet as tables of
// components, net segments and pins, with the view's selection marked. Selecting rows selects
// those objects in the editor as a click there would (its Select event fires); the sheet box
// shows another sheet's view. Closing the window shuts the editor down; nothing of a design
// changes in it, so there is nothing to ask.

#include "windows/ToolWindow.h"

class QComboBox;

namespace qv::viewdraw {
class ViewDrawHost;
}

namespace qv::simwindows {

class SchematicToolWindow : public ToolWindow {
  public:
    explicit SchematicToolWindow(viewdraw::ViewDrawHost& host, QWidget* parent = nullptr);

    void refresh() override;

  protected:
    bool endTool() override;
    bool toolRunning() const override;

  private:
    void picked();
    void sheetPicked(int index);

    viewdraw::ViewDrawHost& host_;
    QComboBox* sheets_;
    QTreeWidget* components_;
    QTreeWidget* nets_;
    QTreeWidget* pins_;
};

}  // namespace qv::simwindows
