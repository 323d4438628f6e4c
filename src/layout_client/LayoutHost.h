#pragma once
// What the layout client needs of the application above it: the cross reference table, the
// re-entrancy guards, the pages it writes into and the reactions to the layout application's
// events that belong to other parts of the program. The application implements it.

#include <string>
#include <vector>

namespace qv::crossprobe {
class CrossTable;
}

namespace qv::layout_client {

class LayoutHost {
  public:
    virtual ~LayoutHost() = default;

    virtual crossprobe::CrossTable& crossTable() = 0;

    // 1 while the program itself changes the layout selection, and while the Component
    // Placement page selects in the schematic editor.
    virtual int layoutSelectionInProgress() const = 0;
    virtual int placementSelectionInProgress() const = 0;
    // Whether the schematic client is connected.
    virtual bool schematicConnected() const = 0;

    // The Selection Actions page: whether it has a window, and its "Boardwright Selections"
    // list filled anew (the list sorts the lines itself).
    virtual bool selectionActionsHasWindow() const = 0;
    virtual void showLayoutSelection(const std::vector<std::string>& lines) = 0;
    virtual bool componentPlacementHasWindow() const = 0;

    // Events the sink passes on: the layout-to-schematic pass; the Component Placement page's
    // lists rebuilt; the design saved under `path` (the Documents page shows it); another
    // design opened or the application quit (the Documents page disconnects).
    virtual void layoutSelectionChanged() = 0;
    virtual void layoutPositionsChanged() = 0;
    virtual void layoutDocumentSaved(const std::string& path) = 0;
    virtual void layoutApplicationGone() = 0;
};

}  // namespace qv::layout_client
