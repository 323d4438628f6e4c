#pragma once
// What the schematic client needs of the application above it: the cross reference table, the
// re-entrancy guard of schematic selections, the Selection Actions page and the reactions to
// the editor's events that belong to other parts of the program. The application implements it
// and hands it to the client.

#include <string>
#include <vector>

namespace qv::crossprobe {
class CrossTable;
}

namespace qv::schematic_client {

class SchematicHost {
  public:
    virtual ~SchematicHost() = default;

    virtual crossprobe::CrossTable& crossTable() = 0;

    // 1 while the program itself changes the editor's selection.
    virtual int schematicSelectionInProgress() const = 0;
    virtual void setSchematicSelectionInProgress(int value) = 0;

    // Whether the Selection Actions page has a window, and its "ViewDraw Selections" list
    // filled anew with `lines` (the list sorts them itself).
    virtual bool selectionActionsHasWindow() const = 0;
    virtual void showSchematicSelection(const std::vector<std::string>& lines) = 0;

    // A Select event the sink did not turn away: the schematic-to-layout pass, with the
    // event's parameter.
    virtual void schematicSelectionChanged(int parameter) = 0;

    // The editor shut down, or its last document went: the Documents page becomes the active
    // page and runs its schematic Connect/Disconnect command, which disconnects.
    virtual void schematicEditorGone() = 0;
};

}  // namespace qv::schematic_client
