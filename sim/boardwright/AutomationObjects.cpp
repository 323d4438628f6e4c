/*
 * Serves the simulated application to automation clients as dispatch objects: the application, its
 * documents, collections of found names and single named objects. A call enters through `invoke`,
 * which asks the application whether it still answers and then hands over to the object's `serve`;
 * that compares member id and call kind, checks the argument count and passes the work to
 * `Application`. The objects keep no application state of their own: they share one link to the
 * application and refer weakly to their document, so they can outlive both and then fail with an
 * error. Look-ups of connection points bypass `invoke` and answer null instead of raising.
 */
#include "boardwright/AutomationObjects.h"

#include <optional>
#include <string_view>

#include "automation/AutomationError.h"
#include "automation/ConnectionPoint.h"
#include "automation/Object.h"
#include "boardwright/Application.h"

namespace qv::boardwright {
namespace {

using automation::AutomationError;
using automation::Dispatch;
using automation::DispId;
using automation::InvokeKind;
using automation::Ptr;
using automation::Variant;
namespace status = automation::status;

int& liveCount() {
    static int count = 0;
    return count;
}

// Counts the objects alive; a member of every object.
struct Counted {
    Counted() { ++liveCount(); }
    ~Counted() { --liveCount(); }
    // A copy would be destroyed, and so subtracted, without having been added, and the count would
    // fall below the number of live objects.
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

using Args = std::vector<Variant>;
using Link = std::shared_ptr<ApplicationLink>;
using DocPtr = std::shared_ptr<Document>;

bool isGet(InvokeKind kind) {
    return kind == InvokeKind::PropertyGet;
}
bool isPut(InvokeKind kind) {
    return kind == InvokeKind::PropertyPut;
}
bool isMethod(InvokeKind kind) {
    return kind == InvokeKind::Method;
}

// An object value that holds null, the answer where a client asks for an object and there is none.
// It differs from the empty `{}` that puts and plain methods return.
Variant none() {
    return Variant(Ptr<Dispatch>());
}

// Raises the same error for a null application pointer as `enterCall` does for an application that
// is gone, so a client can't tell the two apart. The pointer has to be tested first, as
// `enterCall` runs on the application itself.
Application& enter(const Link& link) {
    if (!link->application) {
        throw AutomationError(status::kRpcServerUnavailable);
    }
    link->application->enterCall();
    return *link->application;
}

// A live application that still answers, for the connection point look-ups, which cannot
// raise.
Application* answering(const Link& link) {
    // Doesn't go through `enterCall`, so a look-up doesn't use up one of the calls left in
    // `callsUntilGone`.
    return link->application && !link->application->gone ? link->application : nullptr;
}

// "*" any run of characters, "?" one character; names compare case-sensitively. An empty
// filter passes every name.
bool matchesFilter(std::string_view name, std::string_view filter) {
    // Walks both strings once and goes back to the latest "*" on a mismatch. "C101" against "C*1":
    // the first "1" matches the filter's end too early, so the star takes in "1", then "0", and
    // the last "1" completes the match.
    if (filter.empty()) {
        return true;
    }
    size_t n = 0, f = 0, starF = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (f < filter.size() && (filter[f] == '?' || filter[f] == name[n])) {
            ++n;
            ++f;
        } else if (f < filter.size() && filter[f] == '*') {
            // The star starts out standing for no characters: the filter moves on while `n` stays.
            // Its place and the name position are kept for a later retry.
            starF = f++;
            starN = n;
        } else if (starF != std::string_view::npos) {
            // Let the star take in one more character and try the rest of the filter again from
            // there. Remembering the latest star is enough, since it can absorb whatever an
            // earlier one would have.
            f = starF + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over stand for an empty run, so "R1" passes "R1*". Other leftovers fail below:
    // "R" doesn't pass "R?".
    while (f < filter.size() && filter[f] == '*') {
        ++f;
    }
    return f == filter.size();
}

// The ground of every object: counted, and refusing calls once the application is gone.
// `Extra` are further interfaces (the connection point container of the objects that fire).
template <class... Extra>
class SimObject : public automation::Object<Dispatch, Extra...> {
  public:
    explicit SimObject(Link link) : link_(std::move(link)) {}

    // Final, so that no derived object can answer without the check in `enter`. The check comes
    // before the member is looked at, so a call with an unknown id is counted too.
    Variant invoke(DispId id, InvokeKind kind, const Args& args) final {
        Application& application = enter(link_);
        return serve(application, id, kind, args);
    }

  protected:
    // Returns the member's value or an empty one, and raises member-not-found for an id and kind
    // it doesn't serve.
    virtual Variant serve(Application& application, DispId id, InvokeKind kind,
                          const Args& args) = 0;
    const Link& link() const { return link_; }

  private:
    Link link_;
    Counted counted_;
};

// An object of one open document; it fails once the document is closed.
template <class... Extra>
class DocumentPart : public SimObject<Extra...> {
  public:
    DocumentPart(Link link, const DocPtr& document)
        : SimObject<Extra...>(std::move(link)), doc_(document) {}

  protected:
    // Held by the caller for the whole call: an event handler may close the document meanwhile.
    DocPtr docPtr() const {
        DocPtr d = doc_.lock();
        // Both tests are needed: the document may be destroyed, or closed but still held by
        // someone else.
        if (!d || !d->open) {
            throw AutomationError(status::kFail, "The document has been closed.");
        }
        return d;
    }
    // Doesn't raise; the caller must test for null and for `open` itself.
    DocPtr peek() const { return doc_.lock(); }

  private:
    // Weak, so an object a client forgets to release doesn't keep a document alive.
    std::weak_ptr<Document> doc_;
};

// A component, net or pin: its name.
class DesignObject : public DocumentPart<> {
  public:
    DesignObject(Link link, const DocPtr& document, std::string name)
        : DocumentPart(std::move(link), document), name_(std::move(name)) {}

  protected:
    Variant serve(Application&, DispId id, InvokeKind kind, const Args& args) override {
        if (id == kObjectName && isGet(kind)) {
            automation::requireArgCount(args, 0);
            // Called for its check alone: the name is stored here and would otherwise still be
            // readable after the document is closed. The board isn't searched, so the name stays
            // as it was when the object was made.
            docPtr();
            return name_;
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    std::string name_;
};

// The objects of one kind that a question found, as they stood when it was asked.
class CollectionObject : public DocumentPart<> {
  public:
    CollectionObject(Link link, const DocPtr& document, std::vector<std::string> names)
        : DocumentPart(std::move(link), document), names_(std::move(names)) {}

  protected:
    Variant serve(Application&, DispId id, InvokeKind kind, const Args& args) override {
        // Taken before the member is chosen, so even the count, which needs nothing from the
        // document, fails once it is closed.
        DocPtr d = docPtr();
        if (id == collection::kCount && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return static_cast<int32_t>(names_.size());
        }
        if (id == collection::kItem && isGet(kind)) {
            automation::requireArgCount(args, 1);
            int32_t index = args[0].asLong();
            // Items count from 1: with three names, 1 to 3 give `names_[0]` to `names_[2]`, while
            // 0 and 4 give a null object and no error.
            if (index < 1 || index > static_cast<int32_t>(names_.size())) {
                return none();
            }
            // Made anew at each request with its own copy of the name, so it doesn't depend on the
            // collection staying alive.
            return Variant(
                Ptr<Dispatch>(automation::makeObject<DesignObject>(link(), d, names_[index - 1])));
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    std::vector<std::string> names_;
};

// Holds nothing beyond the link and the weak reference, so several of these objects for one
// document show the same state.
class DocumentObject : public DocumentPart<automation::ConnectionPointContainer> {
  public:
    using DocumentPart::DocumentPart;

    // Uses `peek` and `answering` because their counterparts `docPtr` and `enter` raise. The point
    // belongs to the document, so whichever object a client asks, its handler is attached to the
    // same source.
    Ptr<automation::ConnectionPoint> findConnectionPoint(const automation::Guid& iid) override {
        DocPtr d = peek();
        if (!answering(link()) || !d || !d->open || iid != kDocumentEventsIid) {
            return nullptr;
        }
        return Ptr<automation::ConnectionPoint>(d->events.get());
    }

  protected:
    Variant serve(Application& application, DispId id, InvokeKind kind, const Args& args) override;

  private:
    Variant selected(Application& application, const DocPtr& d, const Args& args);
    Variant components(const DocPtr& d, bool placed);
};

Variant DocumentObject::serve(Application& application, DispId id, InvokeKind kind,
                              const Args& args) {
    // Comes before the member tests, so a closed document is reported as closed even for an
    // unknown member.
    DocPtr d = docPtr();
    if (id == document::kPath && isGet(kind)) {
        automation::requireArgCount(args, 0);
        return d->path;
    }
    if (id == document::kSaved && isGet(kind)) {
        automation::requireArgCount(args, 0);
        return !d->modified;
    }
    if (id == document::kMode && isGet(kind)) {
        automation::requireArgCount(args, 0);
        return d->mode;
    }
    if (id == document::kMode && isPut(kind)) {
        automation::requireArgCount(args, 1);
        // Stored as given, with no check of the range; the mode matters when `exportAscii` tests
        // it.
        d->mode = args[0].asLong();
        return {};
    }
    if (id == document::kSelected && isMethod(kind)) {
        automation::requireArgCount(args, 3);
        return selected(application, d, args);
    }
    if (id == document::kSelect && isMethod(kind)) {
        automation::requireArgCount(args, 3);
        // A request that `select` turns down raises nothing here: the client gets the same empty
        // value either way.
        application.select(*d, args[0].asLong(), args[1].asString(), args[2].asBool());
        return {};
    }
    // A save that fails leaves the document modified, which the client sees; the reason is
    // the application's own to show.
    if (id == document::kSave && isMethod(kind)) {
        automation::requireArgCount(args, 0);
        application.save(*d);
        return {};
    }
    if (id == document::kSaveAs && isMethod(kind)) {
        automation::requireArgCount(args, 1);
        application.saveAs(*d, args[0].asString());
        return {};
    }
    if (id == document::kImportAscii && isMethod(kind)) {
        automation::requireArgCount(args, 1);
        // Refusal is answered with the number 0, not an error; the reason can be read from the
        // application's last-error member.
        return static_cast<int32_t>(application.importAscii(*d, args[0].asString()) ? 1 : 0);
    }
    if (id == document::kImportEco && isMethod(kind)) {
        automation::requireArgCount(args, 1);
        return static_cast<int32_t>(application.importEco(*d, args[0].asString()) ? 1 : 0);
    }
    if (id == document::kComponents && isMethod(kind)) {
        automation::requireArgCount(args, 1);
        return components(d, args[0].asBool());
    }
    // A refused export fails the call with the application's reason (the file and why it
    // cannot be written), as a server tells its client what went wrong.
    if (id == document::kExportAscii && isMethod(kind)) {
        automation::requireArgCount(args, 4);
        // `lastError` is read straight after the refusal, so the message belongs to this export.
        if (!application.exportAscii(*d, args[0].asString(), args[1].asLong(), args[2].asLong())) {
            throw AutomationError(status::kFail, application.lastError);
        }
        return int32_t{1};
    }
    automation::throwMemberNotFound(id, kind);
}

// (kind, filter, selected only): the selected objects of the kind, or with FALSE every object
// of it, whose names the filter passes.
Variant DocumentObject::selected(Application& application, const DocPtr& d, const Args& args) {
    int32_t kind = args[0].asLong();
    const std::string& filter = args[1].asString();
    bool selectedOnly = args[2].asBool();
    // Checked even when every object is wanted, so an unknown kind raises an error and isn't
    // mistaken for a kind with no objects.
    const std::vector<std::string>* chosen = d->selection.of(kind);
    if (!chosen) {
        throw AutomationError(status::kInvalidArgument,
                              "There is no object kind " + std::to_string(kind) + ".");
    }
    std::vector<std::string> names;
    // The two branches differ in type, so the loop runs over a temporary copy of the selection or
    // over the list from `objectsOf`. Names come in selection order in the first case and in board
    // order in the second; if none passes, the client gets a collection of count 0.
    for (const std::string& name : selectedOnly ? *chosen : application.objectsOf(*d, kind)) {
        if (matchesFilter(name, filter)) {
            names.push_back(name);
        }
    }
    return Variant(
        Ptr<Dispatch>(automation::makeObject<CollectionObject>(link(), d, std::move(names))));
}

Variant DocumentObject::components(const DocPtr& d, bool placed) {
    std::vector<std::string> names;
    designdata::NameIndex<designdata::Placement> placements{&designdata::Placement::refdes};
    for (const designdata::Component& c : d->board.components) {
        const designdata::Placement* at = placements.find(d->board.placements, c.refdes);
        // A component without a placement record counts as unplaced: `at` is null, the left side
        // is false, and it is listed when `placed` is false. A placement whose component isn't on
        // the board is not listed, since the loop runs over components.
        if ((at && at->placed) == placed) {
            names.push_back(c.refdes);
        }
    }
    return Variant(
        Ptr<Dispatch>(automation::makeObject<CollectionObject>(link(), d, std::move(names))));
}

class ApplicationObject : public SimObject<automation::ConnectionPointContainer> {
  public:
    using SimObject::SimObject;

    Ptr<automation::ConnectionPoint> findConnectionPoint(const automation::Guid& iid) override {
        Application* application = answering(link());
        if (!application || iid != kApplicationEventsIid) {
            return nullptr;
        }
        return Ptr<automation::ConnectionPoint>(&application->events());
    }

  protected:
    Variant serve(Application& application, DispId id, InvokeKind kind, const Args& args) override {
        if (isGet(kind)) {
            // The value is fetched before the arguments are counted, so that an unknown id falls
            // through to member-not-found and doesn't complain about arguments.
            if (std::optional<Variant> value = property(application, id)) {
                automation::requireArgCount(args, 0);
                return *value;
            }
        }
        if (id == app::kVisible && isPut(kind)) {
            automation::requireArgCount(args, 1);
            application.visible = args[0].asBool();
            return {};
        }
        if (id == app::kOpen && isMethod(kind)) {
            automation::requireArgCount(args, 1);
            DocPtr document = application.openBoard(args[0].asString());
            // A board that can't be opened gives a null object, not an error; `openBoard` has left
            // the reason in `lastError`.
            return document ? Variant(makeDocumentObject(link(), document)) : none();
        }
        if (id == app::kNotify && isMethod(kind)) {
            automation::requireArgCount(args, 2);
            application.notify(args[0].asLong(), args[1].asString());
            return {};
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    // `nullopt` means that the id isn't a readable property. A property whose object is absent,
    // such as the active document when there is none, is still a value: the null object.
    std::optional<Variant> property(Application& application, DispId id) {
        switch (id) {
            case app::kName:
                return Variant(application.name);
            case app::kActiveDocument: {
                DocPtr document = application.activeDocument();
                return document ? Variant(makeDocumentObject(link(), document)) : none();
            }
            case app::kSaveAsDirectory:
                return Variant(application.saveAsDirectory);
            case app::kProgramPath:
                return Variant(application.programPath());
            case app::kVisible:
                return Variant(application.visible);
            case app::kVersion:
                return Variant(application.version);
            case app::kLastError:
                return Variant(application.lastError);
            default:
                return std::nullopt;
        }
    }
};

}  // namespace

Ptr<Dispatch> makeApplicationObject(std::shared_ptr<ApplicationLink> link) {
    return automation::makeObject<ApplicationObject>(std::move(link));
}

// Makes a new object at each call, so a client that asks twice for the active document holds two
// objects and can't compare them to tell documents apart.
Ptr<Dispatch> makeDocumentObject(const std::shared_ptr<ApplicationLink>& link,
                                 const std::shared_ptr<Document>& document) {
    return automation::makeObject<DocumentObject>(link, document);
}

// The count is one for the whole program, whichever application the objects belong to, and takes
// in collections and their items as well as documents.
int liveAutomationObjects() {
    return liveCount();
}

}  // namespace qv::boardwright
