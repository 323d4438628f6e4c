/*
 * Keeps the boards open in the simulated layout application and carries out what clients and the
 * user ask of them. An edit is tried on a copy, recorded in the ECO journal beside the board and
 * then taken over, while an import works on the board itself; both finish in boardChanged, which
 * prunes the selection and fires the events. State is brought up to date before an event about it
 * goes out, since a handler may close a board or end the application. Opening, saving, editing,
 * importing and exporting leave the reason for a failure in lastError.
 */
#include "boardwright/Application.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "automation/AutomationError.h"
#include "boardwright/AutomationObjects.h"
#include "catalogue/MessageCatalogue.h"
#include "designdata/AsciiFile.h"
#include "designdata/BoardImport.h"
#include "designdata/EcoApply.h"
#include "designdata/EcoFile.h"
#include "designdata/Numbers.h"
#include "designdata/TextFile.h"
#include "libtext/LibrarySection.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "sectionfile/LibFile.h"

namespace qv::boardwright {

using automation::Variant;
using designdata::AsciiDesign;
using designdata::EcoChange;
using designdata::EcoKind;
using designdata::Error;
using designdata::Result;

namespace {

// The full form of a path as the application keeps it; the path itself when it has none.
std::string fullPath(const std::string& path) {
    // Works on the text of the path alone, so the file need not exist and links are not followed:
    // in /work, boards/../a becomes /work/a. openBoard relies on this form to recognise a board
    // that is already open.
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

std::string folderOf(const std::string& path) {
    platform::PathParts parts = platform::splitPath(path);
    return parts.drive + parts.dir;
}

// Where every component stands, in board order: what PositionsChange reports changes of.
struct Position {
    std::string refdes;
    bool placed = false;
    double x = 0;
    double y = 0;
    designdata::Side side = designdata::Side::Top;
    double rotation = 0;
    // Coordinates and rotation are compared exactly, so even the smallest difference counts as a
    // move.
    friend bool operator==(const Position&, const Position&) = default;
};

// A component with no placement entry and one whose entry is not placed give the same default
// record, so leftover coordinates of an unplaced part never count as a change. The records carry
// names and keep board order, so adding, removing or renaming a component makes two lists differ
// as well.
std::vector<Position> positionsOf(const AsciiDesign& board) {
    std::vector<Position> positions;
    positions.reserve(board.components.size());
    designdata::NameIndex<designdata::Placement> placements{&designdata::Placement::refdes};
    for (const designdata::Component& c : board.components) {
        Position p{c.refdes};
        if (const designdata::Placement* at = placements.find(board.placements, c.refdes);
            at && at->placed) {
            p = {c.refdes, true, at->x, at->y, at->side, at->rotation};
        }
        positions.push_back(p);
    }
    return positions;
}

// Adds one change to an ECO journal: a new journal is the first line, the change and *END*; an
// existing one keeps every line it has and takes the change before its *END* line, where a
// reader still sees it. A file there that is not an ECO is left alone and the change refused.
Result<void> appendToJournal(const std::string& path, const EcoChange& change) {
    const std::string line = designdata::describeChange(change) + "\n";
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return designdata::saveTextFile(
            path, std::string(designdata::kEcoHeader) + "\n" + line + "*END*\n");
    }
    Result<std::string> old = designdata::loadTextFile(path);
    if (!old) {
        return Error{old.error()};
    }
    std::string& text = old.value();
    // Where each line starts, and the line itself without its line break.
    auto lineAt = [&](size_t start) {
        // Returns the line and the start of the next one. In "A\r\nB", start 0 gives "A" and 3,
        // and start 3 gives "B" and 4, the size of the text, which ends the search loop. The line
        // is a view into text and must not be used once text has been changed.
        size_t end = text.find('\n', start);
        std::string_view l = std::string_view(text).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        if (!l.empty() && l.back() == '\r') {
            l.remove_suffix(1);
        }
        return std::pair{l, end == std::string::npos ? text.size() : end + 1};
    };
    if (lineAt(0).first != designdata::kEcoHeader) {
        return Error{path + ": not an ECO journal; the edit is not recorded"};
    }
    for (size_t start = 0; start < text.size();) {
        auto [l, next] = lineAt(start);
        // The first *END* line decides. The change goes in directly above it, and whatever follows
        // it stays where it was.
        if (l == "*END*") {
            text.insert(start, line);
            return designdata::saveTextFile(path, text);
        }
        start = next;
    }
    // No *END* line was found. A last line without its line break is completed first, or the
    // change would be glued to it; then the change and a closing *END* are added.
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    return designdata::saveTextFile(path, text + line + "*END*\n");
}

// The part types a library's part types section holds: the section file opened shared and
// read-only with the library engine, as the layout application reads a library that another
// program changed. -1 when it cannot be read.
int countPartTypes(const std::string& library) {
    std::string path = library + libtext::sectionInfo(libtext::kPartTypes).extension;
    int readOnly = 1;
    int handle = -1;
    if (sectionfile::LibFileOpen(path, 1, 0, nullptr, readOnly, handle) != sectionfile::LF_OK) {
        return -1;
    }
    sectionfile::LibFileHeader header;
    // The result is kept while the handle is closed, so that a header that cannot be read does not
    // leave the file open.
    sectionfile::LibFileResult read = sectionfile::LibFileReadHeader(handle, header);
    sectionfile::LibFileClose(handle);
    return read == sectionfile::LF_OK ? header.count : -1;
}

}  // namespace

// Uses the const overload, so that the mapping from kind to list exists once. Casting the const
// away is sound because this overload is reached only through a Selection that is not const.
std::vector<std::string>* Selection::of(int kind) {
    return const_cast<std::vector<std::string>*>(std::as_const(*this).of(kind));
}

// Null for a kind other than these three. select and userSelect take that as a request to turn
// down, and test it before using the list.
const std::vector<std::string>* Selection::of(int kind) const {
    switch (kind) {
        case kKindComponent:
            return &components;
        case kKindNet:
            return &nets;
        case kKindPin:
            return &pins;
        default:
            return nullptr;
    }
}

// The journal lies beside the board under the same base name, so /w/a.brd has /w/a.eco. A board
// not yet saved under a name has no journal, and edit then records nothing.
std::string Document::journalPath() const {
    if (path.empty()) {
        return {};
    }
    platform::PathParts parts = platform::splitPath(path);
    return platform::makePath(parts.drive, parts.dir, parts.base, ".eco");
}

// dispatch_ is made from link_, so link_ has to be declared before it in the class: members are
// initialised in the order of their declaration, not of this list.
Application::Application(std::string programPath)
    : programPath_(std::move(programPath)),
      link_(std::make_shared<ApplicationLink>(ApplicationLink{this})),
      dispatch_(makeApplicationObject(link_)),
      events_(automation::makeObject<automation::EventSource>(kApplicationEventsIid)) {
    if (!programPath_.empty()) {
        saveAsDirectory = directory("FileDir");
    }
}

Application::~Application() {
    // The link and the documents are shared and may outlive the application. Clearing the pointer
    // and marking the documents closed lets whoever still holds them see that nothing is behind
    // them any more.
    link_->application = nullptr;
    for (const std::shared_ptr<Document>& document : documents_) {
        document->open = false;
    }
}

automation::Ptr<automation::Dispatch> Application::dispatch() const {
    return dispatch_;
}

// callsUntilGone is a countdown to a simulated loss of the server: 2 lets two calls through and
// fails the third, 0 fails the very next one, and a negative value never runs out. Once gone is
// set, here or by quit, each further call throws.
void Application::enterCall() {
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

void Application::fire(automation::DispId event, const std::vector<Variant>& args) {
    // Taken first: a handler may end the tool.
    std::function<void()> tell = changed;
    events_->fire(event, args);
    if (tell) {
        tell();
    }
}

void Application::fire(Document& document, automation::DispId event) {
    // The document's point stays alive through the handlers even if one closes the document.
    automation::Ptr<automation::EventSource> events = document.events;
    std::function<void()> tell = changed;
    events->fire(event);
    if (tell) {
        tell();
    }
}

int Application::liveObjects() {
    return liveAutomationObjects();
}

// The configuration file shares the program's folder and base name: /w/tool/app has
// /w/tool/app.ini. Without a program path there is none, and the directories and the catalogue
// path derived from it are empty too.
std::string Application::configurationPath() const {
    if (programPath_.empty()) {
        return {};
    }
    platform::PathParts parts = platform::splitPath(programPath_);
    return platform::makePath(parts.drive, parts.dir, parts.base, ".ini");
}

std::string Application::directory(const char* key) const {
    const std::string configuration = configurationPath();
    if (configuration.empty()) {
        return {};
    }
    // A relative directory is kept from the configuration file's folder, so that the
    // installation can be moved whole.
    platform::PathParts parts = platform::splitPath(configuration);
    return platform::resolveStoredPath(
        parts.drive + parts.dir,
        platform::Profile(configuration).read("directories", key).value_or(""));
}

std::string Application::cataloguePath() const {
    std::string systemDir = directory("SystemDir");
    if (systemDir.empty()) {
        return {};
    }
    return platform::joinPath(systemDir, kCatalogueFileName);
}

// No text when the configuration leads to no catalogue. ASCII import and export need a text from
// here, so an application made without a program path can do neither.
std::optional<std::string> Application::messageText(int number) const {
    std::string path = cataloguePath();
    if (path.empty()) {
        return std::nullopt;
    }
    return catalogue::ReadMessageTextFrom(path, number);
}

// --- Documents

std::shared_ptr<Document> Application::addDocument(std::string path, AsciiDesign board) {
    auto document = std::make_shared<Document>();
    document->path = std::move(path);
    document->board = std::move(board);
    document->events = automation::makeObject<automation::EventSource>(kDocumentEventsIid);
    // Listed before it is activated, because activate fires an event that hands the document to
    // clients. A handler may close it again at once, so the returned document is not certain to be
    // open still.
    documents_.push_back(document);
    activate(document);
    return document;
}

// Making the active board active again fires nothing. Otherwise the new board is stored before the
// event goes out, so a handler already finds it active. The event tells of each change of the
// active board, including the one that follows when another board is closed.
void Application::activate(const std::shared_ptr<Document>& document) {
    if (!document || active_.lock() == document) {
        return;
    }
    active_ = document;
    fire(event::kOpenDocument, {Variant(makeDocumentObject(link_, document))});
}

std::shared_ptr<Document> Application::openBoard(const std::string& path) {
    if (path.empty()) {
        lastError = "No board file name was given.";
        return nullptr;
    }
    std::string full = fullPath(path);
    // One path has one document. Opening a board again activates the document already there, with
    // its unsaved changes, and does not read the file.
    for (const std::shared_ptr<Document>& document : documents_) {
        if (document->path == full) {
            activate(document);
            return document;
        }
    }
    std::error_code error;
    if (!std::filesystem::exists(full, error)) {
        // A name without a file opens as an empty board under that name. Nothing is written until
        // the board is saved or an edit starts its journal.
        return addDocument(full, designdata::emptyBoard());
    }
    Result<AsciiDesign> read = designdata::readAsciiDesign(full, designdata::kBoardFirstLine);
    if (!read) {
        lastError = read.error();
        return nullptr;
    }
    designdata::forgetLines(read.value());
    return addDocument(full, std::move(read.value()));
}

std::shared_ptr<Document> Application::newBoard() {
    return addDocument({}, designdata::emptyBoard());
}

void Application::closeDocument(const std::shared_ptr<Document>& document) {
    auto it = std::find(documents_.begin(), documents_.end(), document);
    // A document that is not in the list, such as one closed before, is left alone, so closing
    // twice does no harm.
    if (it == documents_.end()) {
        return;
    }
    bool wasActive = active_.lock() == document;
    document->open = false;
    documents_.erase(it);
    if (wasActive) {
        // Cleared first, so that no closed board stays active when the list is empty. Otherwise
        // the board added last takes over: with A, B and C open, closing an active A activates C.
        active_.reset();
        if (!documents_.empty()) {
            activate(documents_.back());
        }
    }
    // No event tells of a board closed.
    if (changed) {
        changed();
    }
}

void Application::quit() {
    // Fired while the documents are still open and calls are still answered, so handlers can use
    // the application one last time. Only afterwards are the documents marked closed and gone set,
    // which makes enterCall refuse later calls.
    fire(event::kQuit);
    for (const std::shared_ptr<Document>& document : documents_) {
        document->open = false;
    }
    documents_.clear();
    active_.reset();
    gone = true;
    if (onQuit) {
        onQuit();
    }
}

bool Application::writeBoardFile(Document& document, const std::string& path) {
    Result<void> saved = designdata::saveTextFile(path, designdata::writeBoard(document.board));
    if (!saved) {
        lastError = saved.error();
        return false;
    }
    return true;
}

bool Application::save(Document& document) {
    if (document.path.empty()) {
        lastError = "The board has no file name yet; save it under a name first.";
        return false;
    }
    if (!writeBoardFile(document, document.path)) {
        return false;
    }
    // Cleared before the event, so that a handler asking about the board finds it unmodified.
    document.modified = false;
    fire(document, event::kSave);
    return true;
}

bool Application::saveAs(Document& document, const std::string& path) {
    if (path.empty()) {
        lastError = "No board file name was given.";
        return false;
    }
    std::string full = fullPath(path);
    if (!writeBoardFile(document, full)) {
        return false;
    }
    // The name changes only after the file has been written, so a failed attempt leaves the board
    // with its old name and its old journal. From here on, edits are journaled beside the new
    // file.
    document.path = full;
    document.modified = false;
    saveAsDirectory = folderOf(full);
    fire(document, event::kSave);
    return true;
}

// --- Selection

bool Application::hasObject(const Document& document, int kind, const std::string& name) const {
    const AsciiDesign& board = document.board;
    switch (kind) {
        case kKindComponent:
            return document.componentIndex.find(board.components, name) != nullptr;
        case kKindNet:
            return document.netIndex.find(board.nets, name) != nullptr;
        case kKindPin: {
            // A pin needs its component on the board and, beyond that, either a part type that
            // lists it or a net that uses it. The net covers components whose part type is not in
            // the board or does not list the pin.
            std::optional<designdata::PinRef> pin = designdata::parsePinRef(name);
            if (!pin) {
                return false;
            }
            const designdata::Component* component =
                document.componentIndex.find(board.components, pin->refdes);
            if (!component) {
                return false;
            }
            const designdata::AsciiPartType* type =
                document.partTypeIndex.find(board.partTypes, component->partType);
            return (type && designdata::findPartTypePin(*type, pin->pin)) ||
                   designdata::findNetOfPin(board, *pin);
        }
        default:
            return false;
    }
}

std::vector<std::string> Application::objectsOf(const Document& document, int kind) const {
    const AsciiDesign& board = document.board;
    std::vector<std::string> names;
    if (kind == kKindComponent) {
        for (const designdata::Component& c : board.components) {
            names.push_back(c.refdes);
        }
    } else if (kind == kKindNet) {
        for (const designdata::AsciiNet& n : board.nets) {
            names.push_back(n.name);
        }
    } else if (kind == kKindPin) {
        // Pins are listed from the part types alone. A pin known only through a net is accepted by
        // hasObject but does not appear here.
        for (const designdata::Component& c : board.components) {
            if (const designdata::AsciiPartType* type =
                    document.partTypeIndex.find(board.partTypes, c.partType)) {
                for (const std::string& number : designdata::pinNumbersOf(*type)) {
                    names.push_back(designdata::formatPinRef({c.refdes, number}));
                }
            }
        }
    }
    return names;
}

// An empty name stands for everything of the kind and can only be deselected, and kKindAll can
// only clear the whole selection. A request outside these rules, or for a name the board lacks,
// returns false and changes nothing. Asking for a state that already holds returns true without an
// event.
bool Application::select(Document& document, int kind, const std::string& name, bool on) {
    bool changed = false;
    if (kind == kKindAll) {
        if (on || !name.empty()) {
            return false;
        }
        changed = !document.selection.empty();
        document.selection = Selection{};
    } else {
        std::vector<std::string>* names = document.selection.of(kind);
        if (!names) {
            return false;
        }
        if (name.empty()) {
            if (on) {
                return false;
            }
            changed = !names->empty();
            names->clear();
        } else {
            if (!hasObject(document, kind, name)) {
                return false;
            }
            // The slot is the kind less one. of(kind) has already turned other kinds away, which
            // keeps the subscript to the three kinds that can be selected.
            const designdata::MemberIndex<std::string>& index = document.selectedIndex[kind - 1];
            bool selected = index.contains(*names, name);
            if (on && !selected) {
                names->push_back(name);
                index.appended(*names);
                changed = true;
            } else if (!on && selected) {
                names->erase(std::find(names->begin(), names->end(), name));
                changed = true;
            }
        }
    }
    if (changed) {
        fire(document, event::kSelectionChange);
    }
    return true;
}

void Application::userSelect(int kind, const std::vector<std::string>& names, bool add) {
    std::shared_ptr<Document> document = active_.lock();
    if (!document) {
        return;
    }
    // Compared at the end, so that a whole batch of names fires at most one event, and none when
    // it leaves the selection as it was.
    Selection before = document->selection;
    std::vector<std::string>* selected = document->selection.of(kind);
    if (!selected) {
        return;
    }
    if (!add) {
        selected->clear();
    }
    const designdata::MemberIndex<std::string>& index = document->selectedIndex[kind - 1];
    for (const std::string& name : names) {
        // Names that the board lacks or that are already selected are skipped, where select would
        // refuse an unknown name. A name given twice is therefore selected once.
        if (hasObject(*document, kind, name) && !index.contains(*selected, name)) {
            selected->push_back(name);
            index.appended(*selected);
        }
    }
    if (document->selection != before) {
        fire(*document, event::kSelectionChange);
    }
}

void Application::userSelect(const Selection& selection) {
    std::shared_ptr<Document> document = active_.lock();
    if (!document) {
        return;
    }
    Selection before = document->selection;
    for (int kind : {kKindComponent, kKindNet, kKindPin}) {
        std::vector<std::string>& selected = *document->selection.of(kind);
        // Each list is emptied before the wanted names are read, so the argument must not be the
        // active document's own selection: it would be emptied along with it.
        selected.clear();
        const designdata::MemberIndex<std::string>& index = document->selectedIndex[kind - 1];
        for (const std::string& name : *selection.of(kind)) {
            if (hasObject(*document, kind, name) && !index.contains(selected, name)) {
                selected.push_back(name);
                index.appended(selected);
            }
        }
    }
    if (document->selection != before) {
        fire(*document, event::kSelectionChange);
    }
}

// --- Changes of the board

void Application::boardChanged(Document& document, const AsciiDesign& before,
                               Selection selectedBefore) {
    // Objects may have been renamed in place (an imported ECO): the lookups are made anew.
    document.componentIndex.forget();
    document.netIndex.forget();
    document.partTypeIndex.forget();
    for (int kind : {kKindComponent, kKindNet, kKindPin}) {
        // Has to follow the forgetting above, because hasObject answers from those lookups. If U1
        // and U2 were selected and U2 is gone from the board, U1 stays selected.
        std::erase_if(*document.selection.of(kind),
                      [&](const std::string& name) { return !hasObject(document, kind, name); });
    }
    // selectedBefore is taken by value because the imports pass document.selection itself. By
    // reference it would be pruned together with the selection, and no difference would ever show.
    bool selectionChanged = document.selection != selectedBefore;
    // Worked out before either event is fired, since a SelectionChange handler may change the
    // board again or close it. A closed board gets no PositionsChange.
    bool positionsChanged = positionsOf(before) != positionsOf(document.board);
    if (selectionChanged) {
        fire(document, event::kSelectionChange);
    }
    if (positionsChanged && document.open) {
        fire(document, event::kPositionsChange);
    }
}

Result<void> Application::edit(Document& document, EcoChange change) {
    // The change is applied to a copy, so one that cannot be applied, or not be journaled, leaves
    // the board as it was.
    AsciiDesign next = document.board;
    designdata::Eco eco;
    eco.changes.push_back(change);
    if (Result<void> applied = designdata::applyEco(next, eco); !applied) {
        lastError = applied.error();
        return applied;
    }
    if (!document.path.empty()) {
        // Journaled before the board takes the change. If the journal cannot be written the edit
        // is refused, so a named board never holds an edit that its journal lacks.
        if (Result<void> journaled = appendToJournal(document.journalPath(), change); !journaled) {
            lastError = journaled.error();
            return journaled;
        }
    }
    AsciiDesign before = std::move(document.board);
    // Taken before the renaming below, so that renaming a selected component counts as a change of
    // the selection and is told to clients.
    Selection selectedBefore = document.selection;
    document.board = std::move(next);
    document.modified = true;
    if (change.kind == EcoKind::RenPart) {
        // The selection follows a renamed component and its pins.
        const std::string& from = change.operands[0];
        const std::string& to = change.operands[1];
        // Without this, boardChanged would find no object under the old name and drop it from the
        // selection.
        std::replace(document.selection.components.begin(), document.selection.components.end(),
                     from, to);
        for (std::string& pin : document.selection.pins) {
            std::optional<designdata::PinRef> ref = designdata::parsePinRef(pin);
            // Compares the parsed component name and not the start of the text, so renaming U1 to
            // U7 moves pin 3 of U1 to U7 and leaves the pins of U10 alone.
            if (ref && ref->refdes == from) {
                pin = designdata::formatPinRef({to, ref->pin});
            }
        }
        // Names changed in place: the selection's lookups are made anew.
        for (const designdata::MemberIndex<std::string>& index : document.selectedIndex) {
            index.forget();
        }
    }
    boardChanged(document, before, selectedBefore);
    return {};
}

Result<void> Application::renameComponent(Document& document, const std::string& from,
                                          const std::string& to) {
    // The old name comes first and the new one second; edit reads them in that order to let the
    // selection follow.
    return edit(document, {EcoKind::RenPart, {from, to}});
}

Result<void> Application::changeDecal(Document& document, const std::string& refdes,
                                      const std::string& decal) {
    return edit(document, {EcoKind::ChgDecal, {refdes, decal}});
}

Result<void> Application::swapGates(Document& document, const std::string& refdes,
                                    const std::string& gate1, const std::string& gate2) {
    return edit(document, {EcoKind::SwapGate, {refdes, gate1, gate2}});
}

Result<void> Application::swapPins(Document& document, const std::string& pin1,
                                   const std::string& pin2) {
    return edit(document, {EcoKind::SwapPin, {pin1, pin2}});
}

Result<void> Application::placeComponent(Document& document, const std::string& refdes, double x,
                                         double y, designdata::Side side, double rotation) {
    // Numbers are turned into text here, so that the change applied to the board and the line
    // written to the journal come from the same operands.
    return edit(document, {EcoKind::Place,
                           {refdes, designdata::formatDecimal(x), designdata::formatDecimal(y),
                            side == designdata::Side::Top ? "TOP" : "BOTTOM",
                            designdata::formatDecimal(rotation)}});
}

Result<void> Application::unplaceComponent(Document& document, const std::string& refdes) {
    return edit(document, {EcoKind::Unplace, {refdes}});
}

bool Application::importAscii(Document& document, const std::string& path) {
    // The first line that marks an ASCII design file is taken from the message catalogue and not
    // fixed in the code, so without that text no file can be recognised.
    std::optional<std::string> firstLine = messageText(kMsgDesignFirstLine);
    if (!firstLine || firstLine->empty()) {
        lastError = "The message catalogue \"" + cataloguePath() + "\" has no text " +
                    std::to_string(kMsgDesignFirstLine) + "; ASCII design files are not known.";
        return false;
    }
    Result<AsciiDesign> file = designdata::readAsciiDesign(path, *firstLine);
    if (!file) {
        lastError = file.error();
        return false;
    }
    AsciiDesign before = document.board;
    if (Result<void> imported =
            designdata::importIntoBoard(document.board, std::move(file.value()));
        !imported) {
        lastError = path + ": " + imported.error();
        return false;
    }
    // Unlike edit, an import writes nothing to the board's journal.
    document.modified = true;
    boardChanged(document, before, document.selection);
    return true;
}

bool Application::importEco(Document& document, const std::string& path) {
    Result<designdata::Eco> eco = designdata::readEco(path);
    if (!eco) {
        lastError = eco.error();
        return false;
    }
    AsciiDesign before = document.board;
    if (Result<void> applied = designdata::applyEco(document.board, eco.value()); !applied) {
        lastError = path + ": " + applied.error();
        return false;
    }
    document.modified = true;
    // The selection does not follow renames made by an imported ECO, as it does in edit: a
    // selected name that the board no longer has is dropped.
    boardChanged(document, before, document.selection);
    return true;
}

bool Application::exportAscii(Document& document, const std::string& path, int32_t mask,
                              int32_t version) {
    if (document.mode != kExportMode) {
        lastError = "The board is exported only in mode " + std::to_string(kExportMode) +
                    "; it is in mode " + std::to_string(document.mode) + ".";
        return false;
    }
    if (version < 1) {
        lastError = "There is no ASCII format version " + std::to_string(version) + ".";
        return false;
    }
    std::optional<std::string> firstLine = messageText(kMsgDesignFirstLine);
    if (!firstLine || firstLine->empty()) {
        lastError = "The message catalogue \"" + cataloguePath() + "\" has no text " +
                    std::to_string(kMsgDesignFirstLine) + "; ASCII design files are not known.";
        return false;
    }
    // The cast keeps the mask's bits, so a client's -1 arrives with all bits set.
    std::string text =
        designdata::writeAsciiDesign(document.board, *firstLine, static_cast<unsigned>(mask));
    if (Result<void> saved = designdata::saveTextFile(path, text); !saved) {
        lastError = saved.error();
        return false;
    }
    // An export is not a save: the board keeps its path and its modified state, and no event is
    // fired.
    return true;
}

void Application::notify(int32_t code, const std::string& text) {
    // -1 stands for a count not taken, and it stays -1 when the library cannot be read. For
    // kNoticeLibraryChanged the text is the library's path without an extension, to which
    // countPartTypes adds that of the part types section.
    LibraryNotice notice{code, text, -1};
    if (code == kNoticeLibraryChanged) {
        notice.partTypes = countPartTypes(text);
    }
    libraryNotices.push_back(std::move(notice));
}

}  // namespace qv::boardwright
