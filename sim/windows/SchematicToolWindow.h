#pragma once
// The simulated schematic editor's window: the active document's active sheet as tables of
// components, net segments and pins, with the view's selection marked. Selecting rows selects
// those objects in the editor as a click there would (its Select event fires); the sheet box
// shows another sheet's view. A selection made elsewhere over several sheets at once (a
// cross-probe) is shown on the sheet of its first object, scrolled to that object's row.
// Closing the window shuts the editor down; nothing of a design changes in it, so there is
// nothing to ask.

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "viewdraw/Editor.h"
#include "windows/ToolWindow.h"

class QComboBox;

namespace qv::viewdraw {
class ViewDrawHost;
}

namespace qv::simwindows {

class SchematicToolWindow : public ToolWindow {
  public:
    explicit SchematicToolWindow(viewdraw::ViewDrawHost& host, QWidget* parent = nullptr);
    ~SchematicToolWindow() override;

  protected:
    void readTool() override;
    void noteChange() override;
    bool endTool() override;
    bool toolRunning() const override;

  private:
    // The sheet of the active view of the running editor's active document, or null.
    const designdata::Sheet* sheet() const;
    // A row's texts, read from the sheet as it is now.
    QString componentText(int row, int column) const;
    QString netText(int row, int column) const;
    QString pinText(int row, int column) const;
    // The rows of the sheet and the look-ups they need, found once a look.
    void index(const designdata::Sheet& sheet);
    // The row of a selected object in its table (components_, nets_ or pins_), or -1.
    int rowOf(const designdata::Sheet& sheet, const viewdraw::Selected& object,
              QTreeView** table) const;
    void picked();
    void sheetPicked(int index);

    viewdraw::ViewDrawHost& host_;
    int listener_ = 0;
    QComboBox* sheets_;
    QTreeView* components_;
    QTreeView* nets_;
    QTreeView* pins_;
    // What the tables stand for, from the last look.
    const viewdraw::Document* shownDocument_ = nullptr;  // compared only, never followed
    int shownSheet_ = 0;
    size_t shownView_ = 0;
    std::vector<std::pair<int, int>> pinRows_;  // instance and its pin
    std::vector<int> firstPinRow_;              // by instance, and one past the last
    std::vector<std::pair<int, int>> netRows_;  // net and its segment
    std::vector<int> firstNetRow_;              // by net, and one past the last
    std::unordered_map<std::string, int> instanceOfId_;
    std::unordered_map<std::string, int> netOfName_;
    // The first object selected since the last look, with its view: noted as the selections
    // grow, so that a cross-probe that selects on several sheets shows where it began.
    const viewdraw::Document* watched_ = nullptr;  // compared only, never followed
    std::vector<size_t> selectedSeen_;             // by view: selected objects at last notice
    std::optional<std::pair<size_t, viewdraw::Selected>> firstSelected_;
    bool pickedHere_ = false;  // the selection to show next was made in this window
};

}  // namespace qv::simwindows
