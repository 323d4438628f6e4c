/*
 * Fills two lists whose lines pair up by index, layout components on one side and schematic
 * instances on the other, and carries a pick in either list over to the other through the cross
 * reference table. refresh() builds the pairs with append(), because a sorted insert would break
 * the pairing. applyHighlight() mirrors the instance list into the schematic editor. Calls that
 * select or clear in the editor run while a probing::InProgress object for the shared probe
 * context is alive. refresh() and the two selection handlers report the change at their end,
 * except when a handler finds nothing picked.
 */
#include "app/PlcComponentsModel.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/CQuorvaneApp.h"
#include "crossprobe/CrossTable.h"
#include "probing/PlacementLists.h"
#include "probing/SelectionPassing.h"
#include "schematic_client/ViewDrawTable.h"

namespace qv::app {
namespace {

namespace vd = schematic_client::vd;
using automation::callMethod;
using automation::Dispatch;
using automation::Ptr;

}  // namespace

void PlcComponentsModel::activate() {
    // The controls take the settings before the lists are rebuilt: the rebuild applies the
    // check box, which would otherwise write its unchecked state over the setting.
    shown = app_.showPlacedComponents;
    selectInSchematic = app_.highlightInSchematic == 1;
    refresh();
}

void PlcComponentsModel::onShowPlaced(int value) {
    if (value != 1 && value != 2) {
        return;
    }
    shown = value;
    // The comparison is with the stored setting, so a click on the button already in force keeps
    // the lists and their marks; only a change costs a new read.
    if (value != app_.showPlacedComponents) {
        app_.showPlacedComponents = value;
        refresh();
    }
}

void PlcComponentsModel::onSelectInSchematic(bool checked) {
    selectInSchematic = checked;
    // applyHighlight() also stores the setting, which keeps app_.highlightInSchematic in step with
    // the box.
    applyHighlight(checked);
}

void PlcComponentsModel::refresh() {
    // Both lists are emptied before the read, so a read that gives nothing leaves an empty page
    // rather than old lines.
    viewDrawComponents.clear();
    boardwrightComponents.clear();
    std::optional<probing::PlacementLists> lists = probing::ReadPlacementLists(
        app_.layout(), app_.crossTable(), app_.showPlacedComponents == 1);
    if (lists) {
        // Line by line: each component beside its instances, an empty line where one list has
        // no counterpart (a component the cross reference does not know, the further gates of
        // a package).
        for (const probing::PlacementEntry& entry : lists->entries) {
            // At least one row, so a component without instances is still listed. One with three
            // instances takes three rows: its name beside the first, empty lines beside the other
            // two.
            const size_t rows = std::max<size_t>(1, entry.instances.size());
            for (size_t row = 0; row < rows; ++row) {
                boardwrightComponents.append(row == 0 ? entry.component : std::string());
                viewDrawComponents.append(row < entry.instances.size() ? entry.instances[row]
                                                                       : std::string());
            }
        }
        // Without the box the schematic selection is the user's own and stays as it is.
        if (selectInSchematic) {
            applyHighlight(true);
        }
    }
    app_.notifyModelChanged();
}

// Clears the editor's selection first in either case, so unchecking the box deselects and checking
// it starts from nothing. The setting is stored before the view is looked up, so the choice is
// kept even when no view is active.
void PlcComponentsModel::applyHighlight(bool checked) {
    schematic_client::VDClient& schematic = app_.schematic();
    {
        probing::InProgress selecting(app_.probeContext(),
                                      &probing::ProbeContext::setSchematicSelectionInProgress);
        schematic.clearSelection();
    }
    app_.highlightInSchematic = checked ? 1 : 0;
    if (!checked) {
        return;
    }
    Ptr<Dispatch> view = schematic.application().getObject(vd::kAppActiveView);
    if (!view) {
        return;
    }
    probing::InProgress selecting(app_.probeContext(),
                                  &probing::ProbeContext::setSchematicSelectionInProgress);
    for (const std::string& line : viewDrawComponents.lines()) {
        if (!line.empty()) {
            callMethod(view, vd::kViewSelectName, schematic.getBareFileName(line), true);
        }
    }
}

void PlcComponentsModel::onViewDrawSelectionChange() {
    // The empty lines that keep the lists side by side name nothing.
    std::vector<int> picked;
    for (int i : viewDrawComponents.selectedIndexes()) {
        if (!viewDrawComponents.line(i).empty()) {
            picked.push_back(i);
        }
    }
    // Counts the lines that name something: one instance picked together with two empty lines
    // gives 1 and is still brought up below.
    const size_t selected = picked.size();
    if (selected == 0) {
        return;
    }
    // Cleared only after the test above, so picking nothing but empty lines leaves the other
    // list's marks as they were.
    boardwrightComponents.selectAll(false);
    const crossprobe::CrossTable& table = app_.crossTable();
    for (int i : picked) {
        if (std::optional<std::string> layoutName =
                table.reverseLookup(viewDrawComponents.line(i))) {
            // A component's name stands only on the first row of its group, so picking its third
            // instance marks a line two rows higher.
            if (std::optional<int> at = boardwrightComponents.findExact(*layoutName)) {
                boardwrightComponents.setSelected(*at, true);
            }
        }
    }
    if (selected == 1) {
        schematic_client::VDClient& schematic = app_.schematic();
        Ptr<Dispatch> documents = schematic.application().getObject(vd::kAppDocuments);
        Ptr<Dispatch> view = schematic.application().getObject(vd::kAppActiveView);
        if (documents && view) {
            const std::string& line = viewDrawComponents.line(picked[0]);
            crossprobe::SelectionItem item;
            item.schematicType = crossprobe::kSchematicComponent;
            item.name = line;
            // The sheet number starts at the second character and atoi stops at the first
            // non-digit: "$3I12" would give 3. A name shorter than two characters gives 0.
            item.sheet = line.size() > 1 ? std::atoi(line.c_str() + 1) : 0;
            {
                // The editor's Select event still passes this selection to the board; only a
                // rebuild of these lists meanwhile is kept away.
                probing::InProgress placing(
                    app_.probeContext(), &probing::ProbeContext::setPlacementSelectionInProgress);
                schematic.selectItem(documents, view, item, schematic_client::kSelectSearchDesign);
            }
            // The active view is asked for again after the search, so the refresh goes to
            // whichever view is active by then.
            if (Ptr<Dispatch> current = schematic.application().getObject(vd::kAppActiveView)) {
                callMethod(current, vd::kViewRefresh);
            }
        }
    }
    app_.notifyModelChanged();
}

void PlcComponentsModel::onBoardwrightSelectionChange() {
    if (boardwrightComponents.selectedCount() == 0) {
        return;
    }
    viewDrawComponents.selectAll(false);
    const crossprobe::CrossTable& table = app_.crossTable();
    for (int i : boardwrightComponents.selectedIndexes()) {
        // An empty line has no name to look up. Picking only such lines clears the marks opposite
        // and sets none.
        if (boardwrightComponents.line(i).empty()) {
            continue;
        }
        const crossprobe::SelectionList* instances =
            table.lookup(boardwrightComponents.line(i), crossprobe::kSchematicComponent);
        if (!instances) {
            continue;
        }
        for (const crossprobe::SelectionItem& instance : *instances) {
            // An instance that the table knows but the list does not show is passed over.
            if (std::optional<int> at = viewDrawComponents.findExact(instance.name)) {
                viewDrawComponents.setSelected(*at, true);
            }
        }
    }
    app_.notifyModelChanged();
}

}  // namespace qv::app
