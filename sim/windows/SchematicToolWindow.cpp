/*
 * Shows the running editor's active sheet as three tables and carries selections both ways between
 * those tables and the editor. A change told by the host goes through noteChange at once and
 * through readTool later, which rebuilds the row look-ups and gives showRows the row counts and
 * the rows to mark. The text callbacks run later still, when a view asks for a row, so they fetch
 * the sheet afresh and check each stored index against it. A pick goes the other way: picked turns
 * rows into Selected objects for the editor. selectedSeen_, firstSelected_ and pickedHere_ carry
 * what happened between two looks into the next one.
 */
#include "windows/SchematicToolWindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

#include "viewdraw/ViewDrawHost.h"

namespace qv::simwindows {
namespace {

using viewdraw::Selected;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

SchematicToolWindow::SchematicToolWindow(viewdraw::ViewDrawHost& host, QWidget* parent)
    : ToolWindow(parent), host_(host) {
    setObjectName(QStringLiteral("viewDrawWindow"));
    setWindowTitle(QStringLiteral("ViewDraw (simulated)"));
    sheets_ = new QComboBox(this);
    sheets_->setObjectName(QStringLiteral("sheets"));
    // The order of the headings is the column numbering that componentText switches on, so a
    // column moved here has to move there too; the same holds for netText and pinText with their
    // tables.
    components_ = makeTable(
        "components",
        {QStringLiteral("Instance"), QStringLiteral("Ref"), QStringLiteral("Part type"),
         QStringLiteral("Gate")},
        [this](int row, int column) { return componentText(row, column); }, [this] { picked(); });
    nets_ = makeTable(
        "nets", {QStringLiteral("Net"), QStringLiteral("Segment"), QStringLiteral("Label or pins")},
        [this](int row, int column) { return netText(row, column); }, [this] { picked(); });
    pins_ = makeTable(
        "pins", {QStringLiteral("Pin"), QStringLiteral("Instance"), QStringLiteral("Name")},
        [this](int row, int column) { return pinText(row, column); }, [this] { picked(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(header_, 0, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Sheet:"), this), 1, 0);
    layout->addWidget(sheets_, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Components"), this), 2, 0, 1, 2);
    layout->addWidget(components_, 3, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Nets"), this), 4, 0, 1, 2);
    layout->addWidget(nets_, 5, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Pins"), this), 6, 0, 1, 2);
    layout->addWidget(pins_, 7, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex in readTool
    // does not come back through sheetPicked.
    connect(sheets_, &QComboBox::activated, this, &SchematicToolWindow::sheetPicked);
    resize(380, 560);
    // Registered after the widgets exist, because a look fills all of them. The refresh that
    // follows shows the state the editor is already in, without waiting for a change.
    listener_ = host_.addChangeListener([this] { toolChanged(); });
    refresh();
}

SchematicToolWindow::~SchematicToolWindow() {
    // The listener captures this window, so it has to be gone before the window is. The host is
    // held by reference and must therefore outlive the window.
    host_.removeChangeListener(listener_);
}

// Null when any link of the chain is absent: editor, document, view or sheet. The local shared_ptr
// ends with the call and does not keep the document alive for the caller, so the result is for
// immediate use; the callers here fetch it anew each time and never store it.
const designdata::Sheet* SchematicToolWindow::sheet() const {
    viewdraw::Editor* editor = host_.running();
    std::shared_ptr<viewdraw::Document> document =
        editor && !editor->gone ? editor->activeDocument() : nullptr;
    viewdraw::View* view = document ? editor->activeView() : nullptr;
    return view ? designdata::findSheet(document->design, view->sheet) : nullptr;
}

QString SchematicToolWindow::componentText(int row, int column) const {
    const designdata::Sheet* sheet = this->sheet();
    // The row count dates from the last look while the sheet is read now. If 5 rows are shown and
    // an instance has gone since, row 4 gives an empty text until the next look.
    if (!sheet || row >= static_cast<int>(sheet->instances.size())) {
        return {};
    }
    const designdata::Instance& instance = sheet->instances[row];
    switch (column) {
        case 0:
            return qs(instance.id);
        case 1:
            return qs(instance.refdes);
        case 2:
            return qs(instance.partType);
        default:
            return qs(instance.gate);
    }
}

QString SchematicToolWindow::pinText(int row, int column) const {
    const designdata::Sheet* sheet = this->sheet();
    // Two checks are needed because a pair in pinRows_ can be out of date in either half: the
    // instance may be gone, or it may have fewer pins than when the rows were counted.
    if (!sheet || row >= static_cast<int>(pinRows_.size()) ||
        pinRows_[row].first >= static_cast<int>(sheet->instances.size())) {
        return {};
    }
    const designdata::Instance& instance = sheet->instances[pinRows_[row].first];
    if (pinRows_[row].second >= static_cast<int>(instance.pins.size())) {
        return {};
    }
    const designdata::InstancePin& pin = instance.pins[pinRows_[row].second];
    switch (column) {
        case 0:
            // Pin 3 of an instance with reference designator U1 reads "U1.3"; the instance's id
            // has a column of its own because several instances can share a designator.
            return qs(instance.refdes + "." + pin.number);
        case 1:
            return qs(instance.id);
        default:
            return qs(pin.name);
    }
}

QString SchematicToolWindow::netText(int row, int column) const {
    const designdata::Sheet* sheet = this->sheet();
    if (!sheet || row >= static_cast<int>(netRows_.size()) ||
        netRows_[row].first >= static_cast<int>(sheet->nets.size())) {
        return {};
    }
    const designdata::SchematicNet& net = sheet->nets[netRows_[row].first];
    const size_t s = static_cast<size_t>(netRows_[row].second);
    if (s >= net.segments.size()) {
        return {};
    }
    if (column == 0) {
        return qs(net.name);
    }
    if (column == 1) {
        // Segments count from 0 in netRows_ and from 1 on screen, so the first segment of a net
        // reads 1.
        return QString::number(s + 1);
    }
    const designdata::Segment& segment = net.segments[s];
    // A label takes the place of the pin list; only an unlabelled segment is described by its
    // connections.
    if (!segment.label.empty()) {
        return qs(segment.label);
    }
    // Each pin by its instance's reference designator (the id when the sheet has no such
    // instance), found through the last look's index.
    QStringList members;
    for (const designdata::Connection& c : segment.connections) {
        const std::string* refdes = &c.instanceId;
        // The look-up can be older than the sheet, so a hit counts only if the instance at that
        // place still has the id. When an instance was inserted in front, place 3 may hold another
        // id, and the search below then finds the right one at 4. With no match at all, refdes
        // still points at the connection's own id.
        if (auto at = instanceOfId_.find(c.instanceId);
            at != instanceOfId_.end() && at->second < static_cast<int>(sheet->instances.size()) &&
            sheet->instances[at->second].id == c.instanceId) {
            refdes = &sheet->instances[at->second].refdes;
        } else {
            for (const designdata::Instance& instance : sheet->instances) {
                if (instance.id == c.instanceId) {
                    refdes = &instance.refdes;
                    break;
                }
            }
        }
        members << qs(*refdes + "." + c.pinNumber);
    }
    return members.join(QLatin1Char(' '));
}

// Flattens instances and pins, and nets and segments, into table rows. Instances with 2, 0 and 3
// pins give firstPinRow_ 0, 2, 2, 5 and five entries in pinRows_, the third being (2, 0). Pin p of
// instance i is thus row firstPinRow_[i] + p, and the pair at a row leads back to the object.
void SchematicToolWindow::index(const designdata::Sheet& sheet) {
    instanceOfId_.clear();
    instanceOfId_.reserve(sheet.instances.size());
    pinRows_.clear();
    firstPinRow_.clear();
    for (size_t i = 0; i < sheet.instances.size(); ++i) {
        // The first instance of an id wins, as a search from the front finds it.
        instanceOfId_.emplace(sheet.instances[i].id, static_cast<int>(i));
        firstPinRow_.push_back(static_cast<int>(pinRows_.size()));
        for (size_t p = 0; p < sheet.instances[i].pins.size(); ++p) {
            pinRows_.emplace_back(static_cast<int>(i), static_cast<int>(p));
        }
    }
    firstPinRow_.push_back(static_cast<int>(pinRows_.size()));
    netRows_.clear();
    firstNetRow_.clear();
    netOfName_.clear();
    netOfName_.reserve(sheet.nets.size());
    for (size_t n = 0; n < sheet.nets.size(); ++n) {
        // emplace leaves an existing entry alone, so of two nets with the same name the first is
        // the one found.
        netOfName_.emplace(sheet.nets[n].name, static_cast<int>(n));
        firstNetRow_.push_back(static_cast<int>(netRows_.size()));
        for (size_t s = 0; s < sheet.nets[n].segments.size(); ++s) {
            netRows_.emplace_back(static_cast<int>(n), static_cast<int>(s));
        }
    }
    firstNetRow_.push_back(static_cast<int>(netRows_.size()));
}

// Works on the look-ups alone, so index must have run on this same sheet first. The table pointer
// may be left unset when the result is -1, so a caller has to test the row before using it.
int SchematicToolWindow::rowOf(const designdata::Sheet& sheet, const Selected& object,
                               QTreeView** table) const {
    if (object.type == viewdraw::kTypeNet) {
        *table = nets_;
        auto net = netOfName_.find(object.netName);
        // The segment number comes from the selection and is checked against the net. With
        // firstNetRow_ 0, 3, 5, segment 1 of net 1 is row 4.
        if (net == netOfName_.end() || object.segment >= sheet.nets[net->second].segments.size()) {
            return -1;
        }
        return firstNetRow_[net->second] + static_cast<int>(object.segment);
    }
    auto at = instanceOfId_.find(object.instanceId);
    if (at == instanceOfId_.end()) {
        return -1;
    }
    // The component table has one row for each instance, so the instance's index is its row.
    // Whatever type remains after this test is looked up as a pin.
    if (object.type == viewdraw::kTypeComponent) {
        *table = components_;
        return at->second;
    }
    *table = pins_;
    const designdata::Instance& instance = sheet.instances[at->second];
    for (size_t p = 0; p < instance.pins.size(); ++p) {
        if (instance.pins[p].number == object.pinNumber) {
            return firstPinRow_[at->second] + static_cast<int>(p);
        }
    }
    return -1;
}

void SchematicToolWindow::noteChange() {
    viewdraw::Editor* editor = host_.running();
    std::shared_ptr<viewdraw::Document> document =
        editor && !editor->gone ? editor->activeDocument() : nullptr;
    if (!document) {
        // Forgetting the document makes the next one count as new, even if it happens to lie at
        // the same address.
        watched_ = nullptr;
        return;
    }
    // Counts taken from another document mean nothing here; they start again at 0, so everything
    // already selected in the new one counts as growth.
    if (document.get() != watched_) {
        watched_ = document.get();
        selectedSeen_.clear();
    }
    // Each view's selection grows at its end; the first growth seen is the first object
    // selected since the last look.
    selectedSeen_.resize(document->views.size(), 0);
    for (size_t v = 0; v < document->views.size(); ++v) {
        const std::vector<Selected>& selection = document->views[v].selection;
        // With 2 objects seen and 4 selected now, the object at index 2 is noted. Once something
        // is noted, later growth in any view leaves it alone until readTool takes it, and a pick
        // made in this window is not noted, so it cannot cause a change of sheet or a scroll.
        if (!firstSelected_ && !pickedHere_ && selection.size() > selectedSeen_[v]) {
            firstSelected_.emplace(v, selection[selectedSeen_[v]]);
        }
        // Stored after a shrink as well: once a selection is cleared to 0, the next object
        // selected is growth again.
        selectedSeen_[v] = selection.size();
    }
}

void SchematicToolWindow::readTool() {
    viewdraw::Editor* editor = host_.running();
    std::shared_ptr<viewdraw::Document> document =
        editor && !editor->gone ? editor->activeDocument() : nullptr;
    // A cross-probe that selected on several sheets leaves the editor on the sheet it
    // selected on last: the window shows the sheet of the first object instead, and its row.
    std::optional<std::pair<size_t, Selected>> first;
    // The swap empties the member, so a note serves one look only, even when the conditions below
    // turn it down.
    first.swap(firstSelected_);
    // The sheet is switched only if the same document was on show at the last look and its active
    // view has moved since, to a view other than the one where the selection began. With view 0
    // shown, a probe that selects on view 1 and then on view 2 leaves 2 active, and view 1 is
    // activated.
    if (first && document && document.get() == shownDocument_ && document.get() == watched_ &&
        document->activeView != shownView_ && first->first != document->activeView &&
        first->first < document->views.size()) {
        editor->activate(document, first->first);
    }
    // Read after the possible switch above, so that the rest of the look follows the view that is
    // active now.
    viewdraw::View* view = document ? editor->activeView() : nullptr;
    const designdata::Sheet* sheet =
        view ? designdata::findSheet(document->design, view->sheet) : nullptr;
    if (!editor || editor->gone) {
        header_->setText(QStringLiteral("Not running"));
    } else if (!document) {
        header_->setText(QStringLiteral("No design open"));
    } else {
        // The arg call with several arguments replaces all places in one pass, so a name or path
        // that itself contains "%1" stays as it is.
        header_->setText(QStringLiteral("Design %1%2\n%3")
                             .arg(qs(document->design.name),
                                  document->modified ? QStringLiteral(" (modified)") : QString(),
                                  qs(document->path)));
    }

    showTitle(QStringLiteral("ViewDraw (simulated)"),
              !document                ? QString()
              : document->path.empty() ? qs(document->design.name)
                                       : QFileInfo(qs(document->path)).fileName());

    {
        QSignalBlocker quiet(sheets_);
        QStringList names;
        if (document) {
            for (const viewdraw::View& v : document->views) {
                names << QStringLiteral("Sheet %1").arg(v.sheet);
            }
        }
        QStringList shown;
        for (int i = 0; i < sheets_->count(); ++i) {
            shown << sheets_->itemText(i);
        }
        // The items are rebuilt only when the names differ, so a mere change of selection leaves
        // the box's list alone.
        if (shown != names) {
            sheets_->clear();
            sheets_->addItems(names);
        }
        sheets_->setCurrentIndex(document ? static_cast<int>(document->activeView) : -1);
    }

    const int sheetNumber = view ? view->sheet : 0;
    // Both compare with the previous look, so the shown members may be updated only at the end.
    // Sheet number 0 stands for no view.
    const bool fresh = document.get() != shownDocument_ || sheetNumber != shownSheet_;
    std::vector<int> components;
    std::vector<int> nets;
    std::vector<int> pins;
    if (sheet) {
        // Has to come before rowOf, which uses the look-ups, and before showRows, which takes its
        // net and pin row counts from them.
        index(*sheet);
        QTreeView* firstTable = nullptr;
        int firstRow = -1;
        for (const Selected& object : view->selection) {
            QTreeView* table = nullptr;
            int row = rowOf(*sheet, object, &table);
            if (row < 0) {
                continue;
            }
            (table == components_ ? components : table == nets_ ? nets : pins).push_back(row);
            // The row is remembered only if the first object is selected on the sheet now shown;
            // otherwise nothing is scrolled.
            if (first && !firstTable && object == first->second) {
                firstTable = table;
                firstRow = row;
            }
        }
        // showRows compares these lists with selectedRows, which is ascending and free of
        // duplicates, and joins neighbouring rows into ranges. Rows 4, 2, 4 must therefore become
        // 2, 4.
        for (std::vector<int>* rows : {&components, &nets, &pins}) {
            std::sort(rows->begin(), rows->end());
            rows->erase(std::unique(rows->begin(), rows->end()), rows->end());
        }
        showRows(components_, static_cast<int>(sheet->instances.size()), fresh, components);
        showRows(nets_, static_cast<int>(netRows_.size()), fresh, nets);
        showRows(pins_, static_cast<int>(pinRows_.size()), fresh, pins);
        // Scrolling waits until the tables have their new row counts, because bringIntoView
        // ignores a row the model does not have yet.
        if (firstTable) {
            bringIntoView(firstTable, firstRow);
        }
    } else {
        instanceOfId_.clear();
        netOfName_.clear();
        pinRows_.clear();
        firstPinRow_.clear();
        netRows_.clear();
        firstNetRow_.clear();
        showRows(components_, 0, fresh, {});
        showRows(nets_, 0, fresh, {});
        showRows(pins_, 0, fresh, {});
    }
    shownDocument_ = document.get();
    shownSheet_ = sheetNumber;
    shownView_ = document ? document->activeView : 0;
    pickedHere_ = false;
    // What the window shows is what it has seen: growth from here on is new.
    selectedSeen_.clear();
    watched_ = document.get();
    if (document) {
        for (const viewdraw::View& v : document->views) {
            selectedSeen_.push_back(v.selection.size());
        }
    }
}

bool SchematicToolWindow::toolRunning() const {
    viewdraw::Editor* editor = host_.running();
    return editor && !editor->gone;
}

// Uses running() without a test because closeEvent calls this only after toolRunning() has said
// yes. Returning true lets the window close.
bool SchematicToolWindow::endTool() {
    host_.running()->shutdown();
    refresh();
    return true;
}

// Collects the rows of all three tables, not just the one that changed, since the editor is given
// the whole new selection. If no row is left selected, the empty list is sent too.
void SchematicToolWindow::picked() {
    viewdraw::Editor* editor = host_.running();
    const designdata::Sheet* sheet = this->sheet();
    if (!editor || editor->gone || !sheet) {
        return;
    }
    std::vector<Selected> objects;
    for (int row : selectedRows(components_)) {
        if (row < static_cast<int>(sheet->instances.size())) {
            // Each kind fills only the fields that identify it and leaves the others empty or 0;
            // rowOf reads the same fields to find the row again.
            objects.push_back({viewdraw::kTypeComponent, sheet->instances[row].id, "", "", 0});
        }
    }
    for (int row : selectedRows(nets_)) {
        if (row < static_cast<int>(netRows_.size()) &&
            netRows_[row].first < static_cast<int>(sheet->nets.size())) {
            objects.push_back({viewdraw::kTypeNet, "", "", sheet->nets[netRows_[row].first].name,
                               static_cast<size_t>(netRows_[row].second)});
        }
    }
    for (int row : selectedRows(pins_)) {
        if (row < static_cast<int>(pinRows_.size()) &&
            pinRows_[row].first < static_cast<int>(sheet->instances.size())) {
            const designdata::Instance& instance = sheet->instances[pinRows_[row].first];
            if (pinRows_[row].second < static_cast<int>(instance.pins.size())) {
                objects.push_back({viewdraw::kTypePin, instance.id,
                                   instance.pins[pinRows_[row].second].number, "", 0});
            }
        }
    }
    // Set before the call, since the editor's change may reach noteChange before userSelect
    // returns.
    pickedHere_ = true;
    // The editor's Select event brings the window's look.
    editor->userSelect(objects);
}

// The box has one entry for each view in the order of the views, so the index is a view's place
// and not its sheet number: entry 0 may read "Sheet 3".
void SchematicToolWindow::sheetPicked(int index) {
    viewdraw::Editor* editor = host_.running();
    std::shared_ptr<viewdraw::Document> document =
        editor && !editor->gone ? editor->activeDocument() : nullptr;
    if (document && index >= 0 && static_cast<size_t>(index) < document->views.size()) {
        editor->activate(document, static_cast<size_t>(index));
    }
    // Runs even when nothing was activated, which puts the box back on the active view.
    refresh();
}

}  // namespace qv::simwindows
