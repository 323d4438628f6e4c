/*
 * Keeps the open designs, their views and the selection in each, and reports changes to clients as
 * events on one connection point. `documents_` holds the editor's share of each document, while
 * `active_` only watches one of them, so a document dropped from the list stops being active by
 * itself once nobody else holds it. Selecting, whether by the user, by name or by search, ends in
 * `select`, which fires the event. Searches by name go through lookup tables kept per sheet, which
 * a reload throws away.
 */
#include "viewdraw/Editor.h"

#include <algorithm>

#include "automation/AutomationError.h"
#include "designdata/SchematicChecks.h"
#include "designdata/SchematicProject.h"
#include "designdata/SheetFile.h"
#include "designdata/TextFile.h"
#include "platform/Paths.h"
#include "viewdraw/AutomationObjects.h"

namespace qv::viewdraw {

using automation::Variant;

// Members are initialised in the order the class declares them, so `link_` has to stay declared
// before `application_`, which is built from it.
Editor::Editor(std::string projectDir)
    : projectDir_(std::move(projectDir)),
      link_(std::make_shared<EditorLink>(EditorLink{this})),
      application_(makeApplicationObject(link_)),
      events_(automation::makeObject<automation::EventSource>(kEventsIid)) {}

Editor::~Editor() {
    link_->editor = nullptr;
    // Others may hold a share of a document and outlive the editor, so each is marked closed. No
    // event is fired here, unlike in `shutdown`.
    for (const std::shared_ptr<Document>& document : documents_) {
        document->open = false;
    }
}

automation::Ptr<automation::Dispatch> Editor::application() const {
    return application_;
}

// `changed` runs first, even for a call that then fails. With `callsUntilGone` at 2, two calls
// pass (2 to 1, 1 to 0) and the third finds 0, sets `gone` and throws, as does each later call
// while `gone` stays set.
void Editor::enterCall() {
    if (changed) {
        changed();
    }
    if (callsUntilGone == 0) {
        gone = true;
    } else if (callsUntilGone > 0) {
        --callsUntilGone;
    }
    if (gone) {
        throw automation::AutomationError(automation::status::kRpcServerUnavailable);
    }
}

void Editor::fire(automation::DispId event, const std::vector<Variant>& args) {
    // Taken first: a handler may end the tool.
    std::function<void()> tell = changed;
    events_->fire(event, args);
    // Calls the copy, so a handler that cleared or replaced `changed` makes no difference to this
    // event. The test is needed because calling an empty std::function throws.
    if (tell) {
        tell();
    }
}

// Null when no document is active or the active one has no views. The pointer leads into the
// document's `views` and shares no ownership, so don't keep it across anything that may close the
// document.
View* Editor::activeView() {
    std::shared_ptr<Document> document = active_.lock();
    if (!document || document->activeView >= document->views.size()) {
        return nullptr;
    }
    return &document->views[document->activeView];
}

// Fires nothing; callers send the events. A view index out of range still brings the document
// forward, on the view it showed last.
void Editor::activate(const std::shared_ptr<Document>& document, size_t view) {
    active_ = document;
    if (view < document->views.size()) {
        document->activeView = view;
    }
}

std::shared_ptr<Document> Editor::openDesign(const std::string& projectDir,
                                             const std::string& design) {
    std::string path = designdata::sheetPath(projectDir, design, 1);
    // The path of sheet 1 identifies a document. One already open is brought forward without being
    // read again and without events.
    for (const std::shared_ptr<Document>& document : documents_) {
        if (document->path == path) {
            activate(document, document->activeView);
            return document;
        }
    }
    // Sent before the read, so when the read fails a client sees this event with no matching
    // kAfterDocumentOpened.
    fire(event::kBeforeDocumentOpened, {0, path, design});
    designdata::Result<designdata::SchematicDesign> read =
        designdata::readDesign(projectDir, design);
    if (!read) {
        lastError = read.error();
        return nullptr;
    }
    auto document = std::make_shared<Document>();
    document->projectDir = projectDir;
    document->path = path;
    document->design = std::move(read.value());
    // View i shows sheet i + 1, so three sheets give views 0 to 2 for sheets 1 to 3.
    // `searchAndSelect` relies on this when it turns a sheet number into a view index.
    for (size_t i = 0; i < document->design.sheets.size(); ++i) {
        document->views.push_back(View{static_cast<int>(i + 1), {}, 0});
    }
    // Has to be asked before `activate`, after which the new document's own view would be the
    // answer.
    bool hadView = activeView() != nullptr;
    documents_.push_back(document);
    activate(document, 0);
    // The view shown before is deactivated by the new one.
    if (hadView) {
        fire(event::kDeactivateView);
    }
    fire(event::kAfterDocumentOpened, {0, path, design});
    return document;
}

void Editor::closeDocument(const std::shared_ptr<Document>& document) {
    auto it = std::find(documents_.begin(), documents_.end(), document);
    if (it == documents_.end()) {
        return;
    }
    // Worked out before the erase, which may drop the last owner and leave `active_` empty.
    // `document` may itself be a reference to an element of `documents_`, so it must not be read
    // after the erase either.
    bool wasActive = active_.lock() == document;
    document->open = false;
    documents_.erase(it);
    if (wasActive) {
        active_.reset();
        // The most recently opened of the remaining documents comes forward, on the view it last
        // showed.
        if (!documents_.empty()) {
            activate(documents_.back(), documents_.back()->activeView);
        }
    }
    fire(event::kDeactivateView);
}

void Editor::userSelect(const std::vector<Selected>& objects, bool add) {
    std::shared_ptr<Document> document = active_.lock();
    if (!document || document->views.empty()) {
        return;
    }
    // The old selection goes without an event of its own, so the client gets a single Select for
    // the whole change, even when `objects` is empty.
    if (!add) {
        document->views[document->activeView].selection.clear();
    }
    select(*document, document->activeView, objects, kSelectedByUser);
}

void Editor::shutdown() {
    // Fired while the documents are still open and `gone` is not yet set by this function, so a
    // handler can still call back into the editor.
    fire(event::kShutdown);
    for (const std::shared_ptr<Document>& document : documents_) {
        document->open = false;
    }
    documents_.clear();
    active_.reset();
    // `link_` still points here until the destructor runs, so it is this flag that makes
    // `enterCall` refuse later calls.
    gone = true;
    if (onShutdown) {
        onShutdown();
    }
}

// Mixes the same five fields that the defaulted equality compares, so equal objects hash alike.
// The shifts make the order count, so the same text as a pin number or as a net name mixes
// differently.
size_t SelectedHash::operator()(const Selected& s) const {
    size_t h = std::hash<std::string>{}(s.instanceId);
    for (size_t part : {std::hash<std::string>{}(s.pinNumber), std::hash<std::string>{}(s.netName),
                        std::hash<size_t>{}(s.segment), std::hash<int>{}(s.type)}) {
        h ^= part + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

// Adds to the selection and never clears it; objects already selected are skipped. With A
// selected, adding A, B, B leaves A, B. One event follows however many were added, even none, but
// a view index out of range fires nothing.
void Editor::select(Document& document, size_t view, const std::vector<Selected>& objects,
                    int cause) {
    if (view >= document.views.size()) {
        return;
    }
    std::vector<Selected>& selection = document.views[view].selection;
    const auto& index = document.views[view].selectedIndex;
    for (const Selected& object : objects) {
        if (!index.contains(selection, object)) {
            selection.push_back(object);
            index.appended(selection);
        }
    }
    fire(event::kSelect, {cause, automation::Ptr<automation::Dispatch>()});
}

// Goes by sheet number, not view index, and fires the event even when nothing was selected.
void Editor::clearSelection(Document& document, int sheet) {
    for (View& view : document.views) {
        if (view.sheet == sheet) {
            view.selection.clear();
        }
    }
    fire(event::kSelect, {kSelectionCleared, automation::Ptr<automation::Dispatch>()});
}

const designdata::Instance* Editor::findInstance(const Document& document, int sheet,
                                                 const std::string& id) const {
    // An instance id tells its own sheet, so a mismatch is settled without building a lookup. The
    // pointer returned leads into the document's design and is stale after a reload.
    if (designdata::sheetOfInstance(id) != sheet) {
        return nullptr;
    }
    const designdata::Sheet* s = designdata::findSheet(document.design, sheet);
    if (!s) {
        return nullptr;
    }
    return document.lookups[sheet].instances.find(s->instances, id);
}

const designdata::SchematicNet* Editor::findNet(const Document& document, int sheet,
                                                const std::string& nameOrLabel) const {
    const designdata::Sheet* s = designdata::findSheet(document.design, sheet);
    // Segments without a label have an empty one, so an empty name must not count as a match.
    if (!s || nameOrLabel.empty()) {
        return nullptr;
    }
    Document::SheetLookup& lookup = document.lookups[sheet];
    // A net's own name wins over a label. If N1 and N2 both have a segment labelled CLK, CLK finds
    // N1, unless a net is itself named CLK.
    if (const designdata::SchematicNet* net = lookup.nets.find(s->nets, nameOrLabel)) {
        return net;
    }
    // The table is rebuilt when the nets have moved or their number has changed. Labels edited in
    // place show neither, so code doing that must clear `lookups`, as `reloadSheet` does.
    if (lookup.labelsOf != s->nets.data() || lookup.labelsCount != s->nets.size()) {
        lookup.labels.clear();
        for (size_t n = 0; n < s->nets.size(); ++n) {
            for (const designdata::Segment& segment : s->nets[n].segments) {
                if (!segment.label.empty()) {
                    lookup.labels.emplace(segment.label, n);  // the first net stays
                }
            }
        }
        lookup.labelsOf = s->nets.data();
        lookup.labelsCount = s->nets.size();
    }
    auto found = lookup.labels.find(nameOrLabel);
    return found == lookup.labels.end() ? nullptr : &s->nets[found->second];
}

// Tries an instance, then a net, then a pin, so a net whose name contains a dot is found before a
// pin. What was selected stays selected.
bool Editor::selectByName(Document& document, size_t view, const std::string& name) {
    if (view >= document.views.size()) {
        return false;
    }
    int sheet = document.views[view].sheet;
    std::vector<Selected> found;
    if (findInstance(document, sheet, name)) {
        found.push_back({kTypeComponent, name, "", "", 0});
    } else if (const designdata::SchematicNet* net = findNet(document, sheet, name)) {
        for (size_t i = 0; i < net->segments.size(); ++i) {
            // Stores the net's name even when a label found it, so both ways select equal objects
            // and `select` can spot duplicates.
            found.push_back({kTypeNet, "", "", net->name, i});
        }
    } else if (size_t dot = name.find('.'); dot != std::string::npos) {
        // Splits at the first dot: "X.3" asks for pin 3 of X, and "X.3.1" for pin "3.1".
        std::string instance = name.substr(0, dot);
        const designdata::Instance* owner = findInstance(document, sheet, instance);
        std::string number = name.substr(dot + 1);
        if (owner && designdata::findInstancePin(*owner, number)) {
            found.push_back({kTypePin, instance, number, "", 0});
        }
    }
    if (found.empty()) {
        return false;
    }
    select(document, view, found, kSelectedByAutomation);
    return true;
}

bool Editor::searchAndSelect(const std::string& design, int type, const std::string& name,
                             const std::string& pin, int sheetHint) {
    std::shared_ptr<Document> document;
    for (const std::shared_ptr<Document>& each : documents_) {
        if (each->design.name == design) {
            document = each;
            break;
        }
    }
    if (!document) {
        return false;
    }
    // With three sheets, hint 2 gives the order 2, 1, 3; a hint out of range, such as 0 or 9,
    // gives 1, 2, 3.
    std::vector<int> order;
    if (sheetHint >= 1 && sheetHint <= static_cast<int>(document->views.size())) {
        order.push_back(sheetHint);
    }
    for (int i = 1; i <= static_cast<int>(document->views.size()); ++i) {
        if (i != sheetHint) {
            order.push_back(i);
        }
    }
    for (int sheet : order) {
        std::vector<Selected> found;
        if (type == kTypeComponent && findInstance(*document, sheet, name)) {
            found.push_back({kTypeComponent, name, "", "", 0});
        } else if (type == kTypeNet) {
            if (const designdata::SchematicNet* net = findNet(*document, sheet, name)) {
                for (size_t i = 0; i < net->segments.size(); ++i) {
                    found.push_back({kTypeNet, "", "", net->name, i});
                }
            }
        } else if (type == kTypePin) {
            const designdata::Instance* owner = findInstance(*document, sheet, name);
            if (owner && designdata::findInstancePin(*owner, pin)) {
                found.push_back({kTypePin, name, pin, "", 0});
            }
        }
        if (!found.empty()) {
            size_t view = static_cast<size_t>(sheet - 1);
            // Comes before `select`, so that a handler of the Select event already finds the sheet
            // shown. The search ends here: a net's segments on later sheets are not selected.
            activate(document, view);
            select(*document, view, found, kSelectedByAutomation);
            return true;
        }
    }
    return false;
}

bool Editor::save(Document& document) {
    designdata::Result<void> saved = designdata::saveDesign(document.projectDir, document.design);
    if (!saved) {
        lastError = saved.error();
        return false;
    }
    // Cleared before the event, so a handler sees the document as saved. A failed write keeps the
    // flag and fires nothing.
    document.modified = false;
    fire(event::kDocumentSave);
    return true;
}

bool Editor::reloadSheet(Document& document, int number) {
    const int count = static_cast<int>(document.design.sheets.size());
    if (number < 1 || number > count) {
        lastError = "no sheet " + std::to_string(number);
        return false;
    }
    auto shown = [&document](int n) {
        for (const View& view : document.views) {
            if (view.sheet == n) {
                return true;
            }
        }
        return false;
    };
    // The sheet asked for and those no view shows; when a change spans sheets that other views
    // show (a gate swap across two sheets), those are read too, as the next reloads would.
    for (bool everySheet : {false, true}) {
        // A copy, so that any failure below leaves the document as it was. Within the loop it
        // hides the callback member of the same name.
        designdata::SchematicDesign changed = document.design;
        for (int n = 1; n <= count; ++n) {
            // With three sheets all shown and number 2, the first pass reads only sheet 2 and the
            // second reads all three. If no view shows sheet 3, the first pass reads 2 and 3.
            if (n != number && shown(n) && !everySheet) {
                continue;
            }
            std::string path = designdata::sheetPath(document.projectDir, document.design.name, n);
            designdata::Result<std::string> text = designdata::loadTextFile(path);
            if (!text) {
                // A sheet that cannot be read or parsed ends the reload at once; only sheets that
                // don't fit together lead to the second pass.
                lastError = text.error();
                return false;
            }
            designdata::Result<designdata::Sheet> sheet =
                designdata::parseSheet(text.value(), document.design.name, n);
            if (!sheet) {
                lastError = sheet.error();
                return false;
            }
            changed.sheets[n - 1] = std::move(sheet.value());
        }
        designdata::Result<void> valid = designdata::validateDesign(changed);
        if (!valid) {
            lastError = valid.error();
            continue;
        }
        document.design = std::move(changed);
        // The tables describe the replaced nets and instances, and the address and count test in
        // `findNet` could miss the change if new nets landed at the old address.
        document.lookups.clear();
        for (View& view : document.views) {
            if (view.sheet == number || !shown(view.sheet) || everySheet) {
                // A selected segment is known by its index in the net, which may mean another
                // segment after the reread. Other shown sheets keep their selection after the
                // first pass, and no Select event is fired.
                view.selection.clear();
            }
        }
        return true;
    }
    return false;
}

int Editor::liveObjects() {
    return liveAutomationObjects();
}

}  // namespace qv::viewdraw
