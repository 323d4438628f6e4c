// The layout application's side of cross-probing: reading its selection (with a running count
// on the status line), clearing it, selecting the counterparts of schematic objects, and
// listing a selection on the Selection Actions page.

#include <cstdio>

#include "crossprobe/CrossTable.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/BoardwrightTable.h"
#include "layout_client/LayoutHost.h"
#include "platform/Assert.h"
#include "shell/StatusLine.h"
#include "shell/WaitCursor.h"

namespace qv::layout_client {

using automation::callMethod;
using automation::Dispatch;
using automation::getProperty;
using automation::Ptr;
using crossprobe::SelectionItem;
using crossprobe::SelectionList;

namespace {

// A pattern may use fewer than three numbers: surplus arguments are ignored, so one call serves
// all the progress texts. Text beyond 159 characters is cut off.
std::string format(const char* pattern, int a, int b = 0, int c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

const char* linePrefix(int32_t layoutKind) {
    switch (layoutKind) {
        case bw::kKindComponent:
            return "Comp: ";
        case bw::kKindNet:
            return "Net: ";
        case bw::kKindPin:
            return "Pin: ";
        default:
            return "";
    }
}

}  // namespace

// Reads one kind after the other, so the list holds components, then nets, then pins. The progress
// text shows the totals so far: after 2 components, the first net gives "2 component(s), 1
// net(s)".
int BWRTClient::getSelection(SelectionList& list) {
    QV_REQUIRE(connected != 0);
    shell::WaitCursor wait;
    // Emptied before the document is asked for, so without a document the caller gets an empty
    // list and not the previous selection.
    list.clear();
    int counts[3] = {0, 0, 0};
    Ptr<Dispatch> document = app_.getObject(bw::kAppActiveDocument);
    if (!document) {
        return 0;
    }
    struct Kind {
        int kind;
        int32_t schematicType;
        const char* progress;
    };
    const Kind kinds[] = {
        {bw::kKindComponent, crossprobe::kSchematicComponent,
         "Loading Boardwright database: %i component(s)..."},
        {bw::kKindNet, crossprobe::kSchematicNet,
         "Loading Boardwright database: %i component(s), %i net(s)..."},
        {bw::kKindPin, crossprobe::kSchematicPin,
         "Loading Boardwright database: %i component(s), %i net(s), %i pins..."},
    };
    for (int k = 0; k < 3; ++k) {
        Ptr<Dispatch> selected =
            callMethod(document, bw::kDocSelected, kinds[k].kind, "", true).asObject();
        if (!selected) {
            // Components and nets may be missing; the pins' collection must be there.
            QV_REQUIRE(kinds[k].kind != bw::kKindPin);
            continue;
        }
        int32_t count = getProperty(selected, bw::kCollCount).asLong();
        // The collection is numbered from 1 up to and including count. An item that comes back
        // null is left out of both the list and the totals.
        for (int32_t i = 1; i <= count; ++i) {
            Ptr<Dispatch> object = getProperty(selected, bw::kCollItem, i).asObject();
            if (!object) {
                continue;
            }
            SelectionItem item;
            item.layoutKind = kinds[k].kind;
            item.schematicType = kinds[k].schematicType;
            item.name = getProperty(object, bw::kItemName).asString();
            list.append(std::move(item));
            ++counts[k];
            shell::SetStatusText(format(kinds[k].progress, counts[0], counts[1], counts[2]));
        }
    }
    shell::SetStatusText(
        format("Boardwright selection received: %i component(s), %i net(s), %i pin(s).", counts[0],
               counts[1], counts[2]));
    return counts[0] + counts[1] + counts[2];
}

void BWRTClient::clearSelection() {
    shell::WaitCursor wait;
    Ptr<Dispatch> document = app_.getObject(bw::kAppActiveDocument);
    if (QV_REQUIRE(document)) {
        callMethod(document, bw::kDocSelect, bw::kKindAll, "", false);
    }
}

// Does not clear the layout selection first; that is clearSelection's work. Without an active
// document or a loaded cross table it returns at once, and the page's list is not touched.
void BWRTClient::selectItems(const SelectionList& schematicItems) {
    shell::WaitCursor wait;
    Ptr<Dispatch> document = app_.getObject(bw::kAppActiveDocument);
    const crossprobe::CrossTable& table = host_.crossTable();
    if (!document || !table.isLoaded()) {
        return;
    }
    SelectionList selected;
    for (const SelectionItem& item : schematicItems) {
        std::optional<std::string> layoutName = table.reverseLookup(item.name, item.schematicType);
        // An object without a counterpart in the table is skipped here, so the page lists just the
        // names that were passed to the application.
        if (!layoutName) {
            continue;
        }
        callMethod(document, bw::kDocSelect, item.layoutKind, *layoutName, true);
        // The copy keeps the schematic item's kind and type but carries the layout name, because
        // the page shows the layout side.
        SelectionItem layoutItem;
        layoutItem.layoutKind = item.layoutKind;
        layoutItem.schematicType = item.schematicType;
        layoutItem.name = *layoutName;
        selected.append(std::move(layoutItem));
    }
    showSelection(selected);
}

void BWRTClient::showSelection(const SelectionList& list) {
    if (!host_.selectionActionsHasWindow()) {
        return;
    }
    // Each item becomes one line behind its kind's prefix, so a net named GND reads "Net: GND". An
    // empty selection is passed on as well, as a list without lines.
    std::vector<std::string> lines;
    lines.reserve(list.size());
    for (const SelectionItem& item : list) {
        lines.push_back(linePrefix(item.layoutKind) + item.name);
    }
    host_.showLayoutSelection(lines);
}

}  // namespace qv::layout_client
