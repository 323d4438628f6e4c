/*
 * Keeps the selections of both tools as text lines and translates between them: a picked line is
 * split into prefix and name, the name goes through the cross reference table, and the
 * counterpart's line is put together again and looked up in the other list. Picking on the layout
 * side works on the lists and the table alone, while picking on the schematic side also drives the
 * editor. The line format is therefore shared ground: parseLine() and the searches must agree on
 * the prefix, the colon and the single space. The two switches are held both here and in the
 * application's settings.
 */
#include "app/SelActionsModel.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "app/CQuorvaneApp.h"
#include "crossprobe/CrossTable.h"
#include "probing/SelectionPassing.h"
#include "schematic_client/ViewDrawTable.h"

namespace qv::app {
namespace {

namespace vd = schematic_client::vd;
using automation::callMethod;
using automation::Dispatch;
using automation::Ptr;


// A list line: "<prefix> <name>", for a schematic net maybe " (Sheet <n>)" after it.
struct ListLine {
    // Kept with its colon, as in "Net:", so that it can be put before another name unchanged.
    std::string prefix;
    std::string name;
    int type = -1;             // the schematic type code the prefix stands for
    std::optional<int> sheet;  // when the line carries one
};

// Splits at white space: "Net: CLK (Sheet 3)" gives prefix "Net:", name "CLK" and sheet 3. An
// unknown prefix leaves the type at -1, which callers can test.
ListLine parseLine(const std::string& text) {
    ListLine line;
    std::istringstream words(text);
    words >> line.prefix >> line.name;
    if (line.prefix == "Comp:") {
        line.type = crossprobe::kSchematicComponent;
    } else if (line.prefix == "Net:") {
        line.type = crossprobe::kSchematicNet;
    } else if (line.prefix == "Pin:") {
        line.type = crossprobe::kSchematicPin;
    }
    std::string rest;
    std::getline(words, rest);
    int sheet = 0;
    char close = 0;
    // Both conversions must succeed and the character after the number must be the closing
    // bracket; " (Sheet 3" converts only the number, so the line counts as having no sheet.
    if (std::sscanf(rest.c_str(), " (Sheet %d%c", &sheet, &close) == 2 && close == ')') {
        line.sheet = sheet;
    }
    return line;
}

// The sheet an instance identifier names: the number at its second character.
int sheetOfName(const std::string& name) {
    return name.size() > 1 ? std::atoi(name.c_str() + 1) : 0;
}

}  // namespace

void SelActionsModel::activate() {
    // Only a stored 1 switches the passing on; other values show as off.
    viewDrawToBoardwright = app_.passSelectionSchematicToLayout == 1;
    boardwrightToViewDraw = app_.passSelectionLayoutToSchematic == 1;
    crossprobe::SelectionList list;
    app_.schematic().getSelection(list);
    app_.schematic().showSelection(list);
    app_.layout().getSelection(list);
    app_.layout().showSelection(list);
    app_.notifyModelChanged();
}

void SelActionsModel::onViewDrawToBoardwright(bool checked) {
    viewDrawToBoardwright = checked;
    // The setting is written as 1 or 0, the form activate() reads back.
    app_.passSelectionSchematicToLayout = checked ? 1 : 0;
}

void SelActionsModel::onBoardwrightToViewDraw(bool checked) {
    boardwrightToViewDraw = checked;
    app_.passSelectionLayoutToSchematic = checked ? 1 : 0;
}

void SelActionsModel::onBoardwrightSelectionChange() {
    // The old marks go first, so the result depends only on what is picked now.
    viewDrawSelections.selectAll(false);
    const crossprobe::CrossTable& table = app_.crossTable();
    for (int i = 0; i < boardwrightSelections.count(); ++i) {
        if (!boardwrightSelections.selected(i)) {
            continue;
        }
        ListLine line = parseLine(boardwrightSelections.line(i));
        // The table lookup needs a type code, so a line with an unknown prefix cannot be
        // translated.
        if (line.type < 0) {
            continue;
        }
        const crossprobe::SelectionList* schematic = table.lookup(line.name, line.type);
        if (!schematic) {
            continue;
        }
        for (const crossprobe::SelectionItem& item : *schematic) {
            // The search text is a whole line: for a component instance "$1I5" it is "Comp: $1I5".
            // A counterpart that is not listed stays unmarked.
            if (std::optional<int> at =
                    viewDrawSelections.findExact(line.prefix + " " + item.name)) {
                viewDrawSelections.setSelected(*at, true);
            }
        }
    }
    app_.notifyModelChanged();
}

void SelActionsModel::onViewDrawSelectionChange() {
    // The marks are cleared before the editor is asked for its documents and view, so without
    // either one the page shows no layout counterparts, and the early return still reports that.
    boardwrightSelections.selectAll(false);
    schematic_client::VDClient& schematic = app_.schematic();
    Ptr<Dispatch> documents = schematic.application().getObject(vd::kAppDocuments);
    Ptr<Dispatch> view = schematic.application().getObject(vd::kAppActiveView);
    if (!documents || !view) {
        app_.notifyModelChanged();
        return;
    }
    const crossprobe::CrossTable& table = app_.crossTable();
    std::vector<std::string> listed;
    for (int i = 0; i < viewDrawSelections.count(); ++i) {
        ListLine line = parseLine(viewDrawSelections.line(i));
        // A sheet written in the line wins over the one in the name: "Net: $2N7 (Sheet 4)" gives
        // 4, and without the ending it gives 2.
        int sheet = line.sheet ? *line.sheet : sheetOfName(line.name);
        // With no caret set the comparison is false for each line and no search is run. The caret
        // line is searched for even if it is not selected.
        if (viewDrawSelections.caret() == i) {
            // The line clicked last: the editor searches the whole design for it.
            probing::InProgress selecting(app_.probeContext(),
                                          &probing::ProbeContext::setSchematicSelectionInProgress);
            crossprobe::SelectionItem item;
            item.schematicType = line.type;
            item.name = line.name;
            item.sheet = sheet;
            schematic.selectItem(documents, view, item, schematic_client::kSelectSearchDesign);
        }
        // Collected before the test for selection, and without the prefix, because the editor is
        // given bare names below.
        listed.push_back(line.name);
        if (viewDrawSelections.selected(i)) {
            if (std::optional<std::string> layoutName = table.reverseLookup(line.name)) {
                // The layout line carries the same prefix: if "Comp: $1I5" translates to U3, the
                // text looked for is "Comp: U3".
                if (std::optional<int> at =
                        boardwrightSelections.findExact(line.prefix + " " + *layoutName)) {
                    boardwrightSelections.setSelected(*at, true);
                }
            }
        }
    }
    // Every listed object is selected in the editor again, not only the picked ones.
    view = schematic.application().getObject(vd::kAppActiveView);
    // The view is fetched anew after the search above, and it may be null by now even though the
    // first one was not.
    if (view) {
        {
            probing::InProgress selecting(app_.probeContext(),
                                          &probing::ProbeContext::setSchematicSelectionInProgress);
            for (const std::string& name : listed) {
                callMethod(view, vd::kViewSelectName, name, true);
            }
        }
        // Runs once, after the block has ended the selecting state, rather than after each name.
        callMethod(view, vd::kViewRefresh);
    }
    app_.notifyModelChanged();
}

void SelActionsModel::showSchematicLines(const std::vector<std::string>& lines) {
    // assign() drops the old selection with the old lines, so an index taken before this call must
    // not be used after it.
    viewDrawSelections.assign(lines);
    app_.notifyModelChanged();
}

void SelActionsModel::showLayoutLines(const std::vector<std::string>& lines) {
    // The same holds here: the marks in this list are gone until a selection handler sets them
    // again.
    boardwrightSelections.assign(lines);
    app_.notifyModelChanged();
}

}  // namespace qv::app
