// The schematic editor's side of cross-probing: reading its selection, selecting the
// counterparts of layout objects, clearing, and listing a selection on the Selection Actions
// page.

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "crossprobe/CrossTable.h"
#include "platform/Assert.h"
#include "platform/Paths.h"
#include "schematic_client/SchematicHost.h"
#include "schematic_client/VDClient.h"
#include "schematic_client/ViewDrawTable.h"
#include "shell/WaitCursor.h"

namespace qv::schematic_client {

using automation::callMethod;
using automation::Dispatch;
using automation::getProperty;
using automation::Ptr;
using crossprobe::SelectionItem;
using crossprobe::SelectionList;

namespace {

// Sets the schematic-selection-in-progress flag for the lifetime of the object.
class SelectingSchematic {
  public:
    explicit SelectingSchematic(SchematicHost& host) : host_(host) {
        host_.setSchematicSelectionInProgress(1);
    }
    // The destructor also runs when an AutomationError unwinds the stack, so a failed call does
    // not leave the flag set. It writes 0 rather than an earlier value, so these objects are not
    // meant to be nested.
    ~SelectingSchematic() { host_.setSchematicSelectionInProgress(0); }
    SelectingSchematic(const SelectingSchematic&) = delete;
    SelectingSchematic& operator=(const SelectingSchematic&) = delete;

  private:
    SchematicHost& host_;
};

// The net's name as its members tell it; nullopt when none of them does.
std::optional<std::string> netNameFromMembers(const Ptr<Dispatch>& net) {
    // Without a member collection the caller falls back on the net's label.
    Ptr<Dispatch> members = callMethod(net, vd::kNetMembers).asObject();
    if (!members) {
        return std::nullopt;
    }
    int32_t count = getProperty(members, vd::kCollCount).asLong();
    for (int32_t i = 1; i <= count; ++i) {
        Ptr<Dispatch> member = callMethod(members, vd::kCollItem, i).asObject();
        if (!member) {
            continue;
        }
        // The net itself is asked about one member at a time, and the first member that yields a
        // holder ends the walk. An empty text from that holder still counts as an answer, and
        // appendNets then drops the net because its name is empty.
        Ptr<Dispatch> holder = callMethod(net, vd::kNetNameOf, member).asObject();
        if (holder) {
            return getProperty(holder, vd::kNetHolderName).asString();
        }
    }
    return std::nullopt;
}

std::string instanceOf(const Ptr<Dispatch>& component) {
    return callMethod(component, vd::kCompInstance, 0).asString();
}

// A type outside the three codes gets no prefix, so its line is the bare name.
const char* linePrefix(int32_t schematicType) {
    switch (schematicType) {
        case vd::kTypeNet:
            return "Net: ";
        case vd::kTypeComponent:
            return "Comp: ";
        case vd::kTypePin:
            return "Pin: ";
        default:
            return "";
    }
}

}  // namespace

// Walks the selection twice, nets first, so the list is not in selection order: a component, a net
// and a pin selected in that order are listed as net, component, pin. Without an active view or a
// selection the result is 0 and the list stays empty.
int VDClient::getSelection(SelectionList& list) {
    list.clear();
    Ptr<Dispatch> view = app_.getObject(vd::kAppActiveView);
    if (!view) {
        return 0;
    }
    // The mask is 32 + 128 + 4096 = 4256, the bits 5, 7 and 12 of the net, component and pin
    // codes, so the editor is asked for these kinds alone.
    Ptr<Dispatch> selection =
        callMethod(view, vd::kViewSelection, vd::kSelectionMask, 1).asObject();
    if (!selection) {
        return 0;
    }
    int32_t count = getProperty(selection, vd::kCollCount).asLong();
    int32_t sheet = 0;
    // One sheet number serves the whole selection; it stays 0 when the view reports no sheet.
    if (Ptr<Dispatch> shown = getProperty(view, vd::kViewSheet).asObject()) {
        sheet = getProperty(shown, vd::kSheetNumber).asLong();
    }

    // Each item's type, asked once: an item is fetched only by the walk that lists its kind,
    // which saves the editor in another process a round trip or two an item.
    std::vector<int32_t> types;
    // A negative count would turn into a huge size_t, hence the lower bound of 0.
    types.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 1; i <= count; ++i) {
        types.push_back(callMethod(selection, vd::kSelType, i).asLong());
    }
    appendNets(view, selection, types, sheet, list);

    // Components and pins, in selection order; they are not checked for duplicates.
    for (int32_t i = 1; i <= count; ++i) {
        // The editor counts items from 1 and the vector from 0, so item 1 has its type in
        // types[0].
        int32_t type = types[i - 1];
        if (type != vd::kTypeComponent && type != vd::kTypePin) {
            continue;
        }
        Ptr<Dispatch> object = callMethod(selection, vd::kCollItem, i).asObject();
        if (!object) {
            continue;
        }
        SelectionItem item;
        item.schematicType = type;
        item.sheet = sheet;
        if (type == vd::kTypeComponent) {
            item.layoutKind = crossprobe::kLayoutComponent;
            item.name = instanceOf(object);
        } else if (type == vd::kTypePin) {
            Ptr<Dispatch> owner = getProperty(object, vd::kPinOwner).asObject();
            if (!owner) {
                continue;  // a pin without its component cannot be named
            }
            item.layoutKind = crossprobe::kLayoutPin;
            // Owner "U1" and pin "3" give "U1.3", the form that selectItem takes apart again at
            // the dot.
            item.name = instanceOf(owner) + "." + getProperty(object, vd::kPinName).asString();
        } else {
            continue;
        }
        // A pin's name holds at least the dot, so this test drops only components without an
        // instance identifier.
        if (!item.name.empty()) {
            list.append(std::move(item));
        }
    }
    return static_cast<int>(list.size());
}

// The selected nets, each once. Finding a net's name may select it by its label, so the
// editor's Select events meanwhile are the program's own.
void VDClient::appendNets(const Ptr<Dispatch>& view, const Ptr<Dispatch>& selection,
                          const std::vector<int32_t>& types, int32_t sheet, SelectionList& list) {
    SelectingSchematic selecting(host_);
    std::unordered_set<std::string> listed;  // the names of the nets in `list`
    // Nets that the caller's list already holds count as listed; getSelection passes an empty
    // list.
    for (const SelectionItem& item : list) {
        if (item.schematicType == vd::kTypeNet) {
            listed.insert(item.name);
        }
    }
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i] != vd::kTypeNet) {
            continue;
        }
        Ptr<Dispatch> object =
            callMethod(selection, vd::kCollItem, static_cast<int32_t>(i + 1)).asObject();
        if (!object) {
            continue;
        }
        SelectionItem item;
        item.layoutKind = crossprobe::kLayoutNet;
        item.schematicType = vd::kTypeNet;
        item.sheet = sheet;
        // The label serves as the name until the members tell a better one. If they do not,
        // resolved = 0 marks the item for the last loop below.
        item.name = getProperty(object, vd::kNetLabel).asString();
        if (std::optional<std::string> name = netNameFromMembers(object)) {
            item.name = *name;
            item.resolved = 1;
        } else {
            item.label = getProperty(object, vd::kNetLabel).asString();
            automation::putProperty(object, vd::kNetFlag22, false);
            item.resolved = 0;
        }
        // The empty name is ruled out first and never enters the set. insert copies the name,
        // which leaves the item free to be moved into the list.
        if (!item.name.empty() && listed.insert(item.name).second) {
            list.append(std::move(item));
        }
    }
    // Nets known only by their label: selecting the label tells the view the net's name.
    for (SelectionItem& item : list) {
        if (item.schematicType != vd::kTypeNet || item.resolved != 0) {
            continue;
        }
        // The order matters: the next call reads the name of what this one has selected.
        callMethod(view, vd::kViewSelectName, item.label, true);
        item.name = callMethod(view, vd::kViewSelectedNet, true, false).asString();
        item.resolved = 1;
    }
}

// Looks up each layout item in the cross reference, selects its schematic counterparts one by one
// and collects them for the page. When no table is loaded or the editor has no active view, it
// returns early and the page keeps the list it had.
void VDClient::selectItems(const SelectionList& layoutItems) {
    const crossprobe::CrossTable& table = host_.crossTable();
    if (!table.isLoaded()) {
        return;
    }
    Ptr<Dispatch> documents = app_.getObject(vd::kAppDocuments);
    Ptr<Dispatch> view = app_.getObject(vd::kAppActiveView);
    if (!documents || !view) {
        return;
    }
    shell::WaitCursor wait;
    SelectionList selected;
    // The position decides the mode: of three layout items, 0 and 1 use kSelectInView and 2 uses
    // kSelectOrSearch.
    for (size_t i = 0; i < layoutItems.size(); ++i) {
        const SelectionItem& layoutItem = layoutItems[i];
        const SelectionList* schematic = table.lookup(layoutItem.name, layoutItem.schematicType);
        if (!schematic) {
            continue;
        }
        // Only the last layout item searches the design for objects the view does not show.
        int mode = i + 1 == layoutItems.size() ? kSelectOrSearch : kSelectInView;
        for (const SelectionItem& item : *schematic) {
            selectItem(documents, view, item, mode);
            // The item is listed whatever selectItem returned, so the page also names counterparts
            // that the view does not show.
            selected.append(item);
        }
    }
    showSelection(selected);
    if (!selected.empty()) {
        // The active view is fetched again because the one taken before the loop need not be
        // active any more.
        if (Ptr<Dispatch> current = app_.getObject(vd::kAppActiveView)) {
            callMethod(current, vd::kViewRefresh);
        }
    }
}

// Nets and components are tried by name in the view first. kSelectInView stops there,
// kSelectOrSearch goes on only when nothing was found, and kSelectSearchDesign goes on in either
// case. Pins go straight to the documents collection, whatever the mode.
int VDClient::selectItem(const Ptr<Dispatch>& documents, const Ptr<Dispatch>& view,
                         const SelectionItem& item, int mode) {
    std::string design = platform::splitPath(schematicPath).base;
    if (item.schematicType != vd::kTypePin) {
        int found = callMethod(view, vd::kViewSelectName, item.name, true).asBool() ? 1 : 0;
        if (mode == kSelectInView || (mode == kSelectOrSearch && found)) {
            return found;
        }
        int netFlag = item.schematicType == vd::kTypeNet ? 1 : 0;
        callMethod(documents, vd::kDocsSelectObject, design, item.name, item.sheet, netFlag);
        // The search's own result is not examined; 1 means that the search was made.
        return 1;
    }
    std::size_t dot = item.name.find('.');
    if (!QV_REQUIRE(dot != std::string::npos)) {
        return 0;
    }
    // The first dot separates the parts, so "U1.A.2" gives component "U1" and pin "A.2".
    std::string component = item.name.substr(0, dot);
    std::string pin = item.name.substr(dot + 1);
    return callMethod(documents, vd::kDocsSelectPin, design, component, item.sheet, pin, 1).asBool()
               ? 1
               : 0;
}

void VDClient::clearSelection() {
    shell::WaitCursor wait;
    Ptr<Dispatch> view = app_.getObject(vd::kAppActiveView);
    if (!view) {
        return;
    }
    // Clearing is a method of the sheet, not of the view; a view without a sheet is left as it is.
    if (Ptr<Dispatch> sheet = getProperty(view, vd::kViewSheet).asObject()) {
        callMethod(sheet, vd::kSheetClearSelection);
    }
}

void VDClient::showSelection(const SelectionList& list) {
    if (!host_.selectionActionsHasWindow()) {
        return;
    }
    std::vector<std::string> lines;
    lines.reserve(list.size());
    for (const SelectionItem& item : list) {
        std::string line = linePrefix(item.schematicType) + item.name;
        // The sheet is added only for a net that the cross reference places on several sheets:
        // "CLK" on sheets 1 and 3, selected on 3, reads "Net: CLK (Sheet 3)", while a net on one
        // sheet reads "Net: CLK".
        if (item.schematicType == vd::kTypeNet &&
            host_.crossTable().netSheets(item.name).size() > 1) {
            // The longest 32-bit number takes 11 characters with its sign, so the suffix needs at
            // most 8 + 11 + 1 characters and the terminator, 21 bytes.
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, " (Sheet %d)", item.sheet);
            line += suffix;
        }
        lines.push_back(std::move(line));
    }
    host_.showSchematicSelection(lines);
}

}  // namespace qv::schematic_client
