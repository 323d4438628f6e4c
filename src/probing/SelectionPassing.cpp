/*
 * Carries a selection from the tool where it was made to the other one. Both passes turn away
 * events caused by the program's own selecting, then read and show the source's selection, and
 * only then, if that direction is switched on, replace the target's selection.
 */
#include "probing/SelectionPassing.h"

#include "crossprobe/SelectionList.h"
#include "layout_client/BWRTClient.h"
#include "schematic_client/VDClient.h"

namespace qv::probing {

void SchematicToLayoutPass(ProbeContext& context, int parameter) {
    if (context.schematicSelectionInProgress() == 1 || parameter == 2) {
        return;
    }
    schematic_client::VDClient& schematic = context.schematic();
    crossprobe::SelectionList list;
    schematic.getSelection(list);
    schematic.showSelection(list);

    layout_client::BWRTClient& layout = context.layout();
    if (context.passSchematicToLayout() == 1 && layout.connected == 1) {
        // Must be set before clearSelection, since clearing changes the selection too; leaving the
        // block resets the flag, even when a call throws.
        InProgress selecting(context, &ProbeContext::setLayoutSelectionInProgress);
        layout.clearSelection();
        layout.selectItems(list);
    }
}

void LayoutToSchematicPass(ProbeContext& context) {
    schematic_client::VDClient& schematic = context.schematic();
    if (schematic.connected != 1 || context.layoutSelectionInProgress() == 1) {
        return;
    }
    layout_client::BWRTClient& layout = context.layout();
    crossprobe::SelectionList list;
    layout.getSelection(list);
    layout.showSelection(list);

    if (context.passLayoutToSchematic() == 1) {
        InProgress selecting(context, &ProbeContext::setSchematicSelectionInProgress);
        schematic.clearSelection();
        schematic.selectItems(list);
    }
}

}  // namespace qv::probing
