/*
 * Serves the editor to automation clients as a tree of small dispatch objects: from the
 * application to documents, views, selections, and the pins and nets in them. Each call arrives at
 * invoke with a member id and a call kind, passes the check that the editor still exists, and is
 * matched against the ids that object knows; an unmatched pair ends in the member-not-found error.
 * The objects hold a shared link to the editor plus names or indexes, and those bound to a
 * document find it again at each call. So a client may keep an object after its document or the
 * editor is gone and gets an error from calls that need them.
 */
#include "viewdraw/AutomationObjects.h"

#include <filesystem>

#include "automation/AutomationError.h"
#include "automation/ConnectionPoint.h"
#include "automation/Object.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "viewdraw/Editor.h"

namespace qv::viewdraw {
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
    // With copying deleted, each increment is matched by exactly one decrement.
    Counted() { ++liveCount(); }
    ~Counted() { --liveCount(); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

using Args = std::vector<Variant>;
using Link = std::shared_ptr<EditorLink>;
using DocPtr = std::shared_ptr<Document>;

bool isGet(InvokeKind kind) {
    return kind == InvokeKind::PropertyGet;
}
bool isMethod(InvokeKind kind) {
    return kind == InvokeKind::Method;
}

// An object value that holds a null pointer: the answer when there is nothing to hand out, such as
// an index out of range, as opposed to a thrown error.
Variant none() {
    return Variant(Ptr<Dispatch>());
}

// The link outlives the editor, and its `editor` pointer is null once the editor is gone; clients
// then get the status for an unavailable server. enterCall runs before the member is looked up, so
// it also runs for calls that fail afterwards.
Editor& enter(const Link& link) {
    if (!link->editor) {
        throw AutomationError(status::kRpcServerUnavailable);
    }
    link->editor->enterCall();
    return *link->editor;
}

// The ground of every object but the application: counted, and refusing calls once the
// editor is gone.
class SimObject : public automation::Object<Dispatch> {
  public:
    explicit SimObject(Link link) : link_(std::move(link)) {}

    // Final, so that a derived object cannot be reached without passing enter(); derived classes
    // supply only serve().
    Variant invoke(DispId id, InvokeKind kind, const Args& args) final {
        Editor& editor = enter(link_);
        return serve(editor, id, kind, args);
    }

  protected:
    virtual Variant serve(Editor& editor, DispId id, InvokeKind kind, const Args& args) = 0;
    const Link& link() const { return link_; }

  private:
    Link link_;
    Counted counted_;
};

// An object of one open document; it fails once the document is closed.
class DocumentPart : public SimObject {
  public:
    DocumentPart(Link link, const DocPtr& document) : SimObject(std::move(link)), doc_(document) {}

  protected:
    Document& doc() const {
        // Held weakly, so an object that a client keeps does not keep the document in memory. A
        // document already freed and one merely marked as not open give the same error.
        DocPtr d = doc_.lock();
        if (!d || !d->open) {
            throw AutomationError(status::kFail, "The document has been closed.");
        }
        return *d;
    }
    DocPtr docPtr() const {
        // Called for its check alone: it throws unless the document is open, so callers get a
        // pointer they can use without testing it.
        doc();
        return doc_.lock();
    }

  private:
    std::weak_ptr<Document> doc_;
};

// Declared ahead because the objects lead to each other in a circle: a view hands out its
// document, and a document its views.
Ptr<Dispatch> makeDocument(const Link& link, const DocPtr& document);
Ptr<Dispatch> makeView(const Link& link, const DocPtr& document, size_t view);

// Carries one name, copied when the object is made, so later changes to the net do not show in it.
// It depends on the editor but not on a document, and still answers after the document is closed.
class NameHolder : public SimObject {
  public:
    NameHolder(Link link, std::string name) : SimObject(std::move(link)), name_(std::move(name)) {}

  protected:
    Variant serve(Editor&, DispId id, InvokeKind kind, const Args& args) override {
        if (id == net::kHolderName && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return name_;
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    std::string name_;
};

// Refers to a component by its instance id alone. It checks that the document is open, not that
// the instance is still on a sheet.
class ComponentObject : public DocumentPart {
  public:
    ComponentObject(Link link, const DocPtr& document, std::string id)
        : DocumentPart(std::move(link), document), id_(std::move(id)) {}

  protected:
    Variant serve(Editor&, DispId id, InvokeKind kind, const Args& args) override {
        if (id == kComponentInstance && isMethod(kind)) {
            // One argument is required, though its value is not read.
            automation::requireArgCount(args, 1);
            doc();
            return id_;
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    std::string id_;
};

// A pin named by its instance id and pin number. Whether it has an owner is settled when the
// object is made: pins listed from a net always have one, pins from a selection only if the
// instance was found on the sheet at that time.
class PinObject : public DocumentPart {
  public:
    PinObject(Link link, const DocPtr& document, std::string instance, std::string number,
              bool withOwner)
        : DocumentPart(std::move(link), document),
          instance_(std::move(instance)),
          number_(std::move(number)),
          withOwner_(withOwner) {}

    const std::string& instance() const { return instance_; }
    const std::string& number() const { return number_; }

  protected:
    Variant serve(Editor&, DispId id, InvokeKind kind, const Args& args) override {
        if (isGet(kind) && id == kPinOwner) {
            automation::requireArgCount(args, 0);
            // A missing owner is reported as a null object and not as an error, so a client can
            // test for it.
            if (!withOwner_) {
                return none();
            }
            return Variant(Ptr<Dispatch>(
                automation::makeObject<ComponentObject>(link(), docPtr(), instance_)));
        }
        if (isGet(kind) && id == kPinName) {
            automation::requireArgCount(args, 0);
            doc();
            return number_;
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    std::string instance_;
    std::string number_;
    bool withOwner_;
};

// The label of a segment, one of its members.
class LabelObject : public SimObject {
  public:
    LabelObject(Link link, std::string text) : SimObject(std::move(link)), text_(std::move(text)) {}

  protected:
    Variant serve(Editor&, DispId id, InvokeKind kind, const Args& args) override {
        // The same member id as in NameHolder, so a client reads the text of a label and the name
        // of a net in the same way.
        if (id == net::kHolderName && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return text_;
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    std::string text_;
};

// A list of objects made up front: a selection, the members of a net.
class ListObject : public SimObject {
  public:
    // `types` is either empty or runs parallel to `items`, with the type of each item at the same
    // index. The list is a snapshot: it keeps its items when the selection changes later.
    ListObject(Link link, std::vector<Ptr<Dispatch>> items, std::vector<int> types)
        : SimObject(std::move(link)), items_(std::move(items)), types_(std::move(types)) {}

  protected:
    Variant serve(Editor&, DispId id, InvokeKind kind, const Args& args) override {
        if (id == collection::kCount && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return static_cast<int32_t>(items_.size());
        }
        if (id == collection::kItem && isMethod(kind)) {
            automation::requireArgCount(args, 1);
            int32_t index = args[0].asLong();
            // Indexes count from 1: with three items, 1 to 3 are valid and 3 reads items_[2].
            // Anything else, negative numbers included, gives a null object.
            if (index < 1 || index > static_cast<int32_t>(items_.size())) {
                return none();
            }
            return Variant(items_[index - 1]);
        }
        // A list made without types, such as the members of a net, does not offer this member and
        // falls through to the error below.
        if (id == collection::kTypeOf && isMethod(kind) && !types_.empty()) {
            automation::requireArgCount(args, 1);
            int32_t index = args[0].asLong();
            if (index < 1 || index > static_cast<int32_t>(types_.size())) {
                return 0;
            }
            return static_cast<int32_t>(types_[index - 1]);
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    std::vector<Ptr<Dispatch>> items_;
    std::vector<int> types_;  // empty: not a selection
};

// One selected segment of a net.
class NetObject : public DocumentPart {
  public:
    // Keeps the sheet number, the net's name and the segment's index, and no pointer into the
    // design, since an edit or a reload could leave a pointer dangling.
    NetObject(Link link, const DocPtr& document, int sheet, std::string net, size_t segment)
        : DocumentPart(std::move(link), document),
          sheet_(sheet),
          net_(std::move(net)),
          segment_(segment) {}

    bool findByLabel = true;  // the last value written to member 22

  protected:
    Variant serve(Editor& editor, DispId id, InvokeKind kind, const Args& args) override {
        // Looked up afresh on each call and before the member id is examined, so once the net or
        // segment is gone every member fails with this error. The index stands for whichever
        // segment is at that place now.
        const designdata::SchematicNet* net = editor.findNet(doc(), sheet_, net_);
        if (!net || segment_ >= net->segments.size()) {
            throw AutomationError(status::kFail, "The net is no longer on its sheet.");
        }
        const designdata::Segment& segment = net->segments[segment_];
        if (id == net::kLabel && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return segment.label;
        }
        if (id == net::kMembers && isMethod(kind)) {
            automation::requireArgCount(args, 0);
            std::vector<Ptr<Dispatch>> members;
            // Pins come first, in the order of the connections, and the label last. A segment with
            // two connections and a label gives three members, the label being item 3; without a
            // label there are two.
            for (const designdata::Connection& c : segment.connections) {
                members.push_back(automation::makeObject<PinObject>(link(), docPtr(), c.instanceId,
                                                                    c.pinNumber, true));
            }
            if (!segment.label.empty()) {
                members.push_back(automation::makeObject<LabelObject>(link(), segment.label));
            }
            // The empty type list marks this as no selection, so the list refuses to be asked for
            // types.
            return Variant(Ptr<Dispatch>(automation::makeObject<ListObject>(
                link(), std::move(members), std::vector<int>())));
        }
        if (id == net::kNameOf && isMethod(kind)) {
            automation::requireArgCount(args, 1);
            // Only a pin on the net knows its name; a label only shows its text.
            Ptr<Dispatch> member = args[0].asObject();
            // The test is on the class of the object handed back by the client. A label or a null
            // pointer fails the cast and gives a null object, not an error.
            if (dynamic_cast<PinObject*>(member.get()) == nullptr) {
                return none();
            }
            return Variant(Ptr<Dispatch>(automation::makeObject<NameHolder>(link(), net->name)));
        }
        if (id == net::kFindByLabel && kind == InvokeKind::PropertyPut) {
            automation::requireArgCount(args, 1);
            findByLabel = args[0].asBool();
            return {};
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    int sheet_;
    std::string net_;
    size_t segment_;
};

// Stands for a sheet by its number, fixed when the object is made; an open view that changes its
// sheet later does not change it.
class SheetObject : public DocumentPart {
  public:
    SheetObject(Link link, const DocPtr& document, int sheet)
        : DocumentPart(std::move(link), document), sheet_(sheet) {}

  protected:
    Variant serve(Editor& editor, DispId id, InvokeKind kind, const Args& args) override {
        if (id == sheet::kNumber && isGet(kind)) {
            automation::requireArgCount(args, 0);
            // The number is known without the document; the call is there so that a closed
            // document gives an error here as well.
            doc();
            return static_cast<int32_t>(sheet_);
        }
        if (id == sheet::kClearSelection && isMethod(kind)) {
            automation::requireArgCount(args, 0);
            editor.clearSelection(doc(), sheet_);
            return {};
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    int sheet_;
};

// Finds its view by position in the document's list on each call. The position is all it keeps, so
// the object follows whatever view stands there.
class ViewObject : public DocumentPart {
  public:
    ViewObject(Link link, const DocPtr& document, size_t view)
        : DocumentPart(std::move(link), document), view_(view) {}

  protected:
    Variant serve(Editor& editor, DispId id, InvokeKind kind, const Args& args) override {
        Document& d = doc();
        // The list may have shrunk since the object was made, so the index is checked before it is
        // used.
        if (view_ >= d.views.size()) {
            throw AutomationError(status::kFail, "The view has been closed.");
        }
        View& v = d.views[view_];
        if (id == view::kSelection && isMethod(kind)) {
            // Two arguments are required, but only the first, the mask, is read.
            automation::requireArgCount(args, 2);
            return Variant(selection(editor, v, args[0].asLong()));
        }
        if (id == view::kRefresh && isMethod(kind)) {
            automation::requireArgCount(args, 0);
            ++v.refreshes;
            return true;
        }
        if (id == view::kDocument && isMethod(kind)) {
            automation::requireArgCount(args, 0);
            return Variant(makeDocument(link(), docPtr()));
        }
        if (id == view::kSelectName && isMethod(kind)) {
            automation::requireArgCount(args, 2);
            return editor.selectByName(d, view_, args[0].asString());
        }
        if (id == view::kSelectedNet && isMethod(kind)) {
            automation::requireArgCount(args, 2);
            // Searched from the back, so the net selected last wins: with net A, a pin and net B
            // selected in that order, the answer is B. Without a selected net the answer is an
            // empty string.
            for (auto it = v.selection.rbegin(); it != v.selection.rend(); ++it) {
                if (it->type == kTypeNet) {
                    return it->netName;
                }
            }
            return std::string();
        }
        if (id == view::kSheet && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return Variant(
                Ptr<Dispatch>(automation::makeObject<SheetObject>(link(), docPtr(), v.sheet)));
        }
        automation::throwMemberNotFound(id, kind);
    }

  private:
    // Builds the list of selected items whose types are in `mask`, in selection order. The
    // document is checked for each item, so a closed one ends the call with an error.
    Ptr<Dispatch> selection(Editor& editor, const View& v, int32_t mask) {
        std::vector<Ptr<Dispatch>> items;
        std::vector<int> types;
        for (const Selected& s : v.selection) {
            // A type is used as a bit number: type 3 is wanted when the mask contains 1 << 3,
            // which is 8. A mask of 0 selects nothing. Types must therefore stay below the width
            // of an int.
            if ((mask & (1 << s.type)) == 0) {
                continue;
            }
            // Added only after the mask test and followed by exactly one item in each branch
            // below, which keeps the two lists in step.
            types.push_back(s.type);
            if (s.type == kTypeComponent) {
                items.push_back(
                    automation::makeObject<ComponentObject>(link(), docPtr(), s.instanceId));
            } else if (s.type == kTypePin) {
                // A pin of an instance that is no longer on the sheet has no owner.
                bool owned = editor.findInstance(doc(), v.sheet, s.instanceId) != nullptr;
                items.push_back(automation::makeObject<PinObject>(link(), docPtr(), s.instanceId,
                                                                  s.pinNumber, owned));
            } else {
                // Reached for every type that is neither component nor pin; the entry is then
                // taken as a net with a segment index.
                items.push_back(automation::makeObject<NetObject>(link(), docPtr(), v.sheet,
                                                                  s.netName, s.segment));
            }
        }
        return automation::makeObject<ListObject>(link(), std::move(items), std::move(types));
    }

    size_t view_;
};

// Reads the document's views at each call, unlike a selection list, so the count and the items
// follow views opened or closed in the meantime.
class ViewsObject : public DocumentPart {
  public:
    using DocumentPart::DocumentPart;

  protected:
    Variant serve(Editor&, DispId id, InvokeKind kind, const Args& args) override {
        Document& d = doc();
        if (id == collection::kCount && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return static_cast<int32_t>(d.views.size());
        }
        if (id == collection::kItem && isMethod(kind)) {
            automation::requireArgCount(args, 1);
            int32_t index = args[0].asLong();
            // Valid indexes run from 1 to the count; the view object itself gets the position
            // counted from 0.
            if (index < 1 || index > static_cast<int32_t>(d.views.size())) {
                return none();
            }
            return Variant(makeView(link(), docPtr(), static_cast<size_t>(index - 1)));
        }
        automation::throwMemberNotFound(id, kind);
    }
};

class DocumentObject : public DocumentPart {
  public:
    using DocumentPart::DocumentPart;

  protected:
    Variant serve(Editor& editor, DispId id, InvokeKind kind, const Args& args) override;
};

// The document is fetched before the id is compared, so on a closed document every member gives
// the closed error, even an unknown one.
Variant DocumentObject::serve(Editor& editor, DispId id, InvokeKind kind, const Args& args) {
    Document& d = doc();
    if (id == document::kPath && isGet(kind)) {
        automation::requireArgCount(args, 0);
        return d.path;
    }
    if (id == document::kModified && isGet(kind)) {
        automation::requireArgCount(args, 0);
        return d.modified;
    }
    if (id == document::kActivate && isMethod(kind)) {
        automation::requireArgCount(args, 0);
        // Passes the document's own active view, so activating a document does not switch it to
        // another view.
        editor.activate(docPtr(), d.activeView);
        return {};
    }
    if (id == document::kSave && isMethod(kind)) {
        automation::requireArgCount(args, 0);
        // save reports failure by returning false; the text it leaves in lastError is passed on to
        // the client as the error's message.
        if (!editor.save(d)) {
            throw AutomationError(status::kFail, editor.lastError);
        }
        return {};
    }
    if (id == document::kViews && isMethod(kind)) {
        automation::requireArgCount(args, 0);
        return Variant(Ptr<Dispatch>(automation::makeObject<ViewsObject>(link(), docPtr())));
    }
    if (id == document::kReloadSheet && isMethod(kind)) {
        automation::requireArgCount(args, 1);
        // The editor's result goes back to the client as it is; a failure it returns does not
        // become an error of the call.
        return editor.reloadSheet(d, args[0].asLong());
    }
    automation::throwMemberNotFound(id, kind);
}

class DocumentsObject : public SimObject {
  public:
    using SimObject::SimObject;

  protected:
    Variant serve(Editor& editor, DispId id, InvokeKind kind, const Args& args) override;

  private:
    Variant open(Editor& editor, const std::string& file);
};

Variant DocumentsObject::serve(Editor& editor, DispId id, InvokeKind kind, const Args& args) {
    // A reference to the editor's own list, taken anew at each call, so counts and indexes refer
    // to the documents present now.
    const std::vector<DocPtr>& docs = editor.documents();
    if (id == documents::kCount && isGet(kind)) {
        automation::requireArgCount(args, 0);
        return static_cast<int32_t>(docs.size());
    }
    if (id == documents::kItem && isMethod(kind)) {
        automation::requireArgCount(args, 1);
        int32_t index = args[0].asLong();
        if (index < 1 || index > static_cast<int32_t>(docs.size())) {
            return none();
        }
        return Variant(makeDocument(link(), docs[index - 1]));
    }
    if (id == documents::kOpen && isMethod(kind)) {
        automation::requireArgCount(args, 1);
        return open(editor, args[0].asString());
    }
    if (id == documents::kSelectObject && isMethod(kind)) {
        automation::requireArgCount(args, 4);
        // Only the value 1 asks for a net; every other number, 0 and negatives included, asks for
        // a component.
        int type = args[3].asLong() == 1 ? kTypeNet : kTypeComponent;
        // The result is turned into the number 1 or 0 here, while the pin search below passes the
        // editor's result on unchanged.
        return editor.searchAndSelect(args[0].asString(), type, args[1].asString(), "",
                                      args[2].asLong())
                   ? 1
                   : 0;
    }
    if (id == documents::kSelectPin && isMethod(kind)) {
        automation::requireArgCount(args, 5);
        // The fourth argument goes where the object search passes an empty string. The fifth is
        // required but not read.
        return editor.searchAndSelect(args[0].asString(), kTypePin, args[1].asString(),
                                      args[3].asString(), args[2].asLong());
    }
    automation::throwMemberNotFound(id, kind);
}

// A file name relative to the current folder, "SCH/<design>.<n>": the design of the project
// folder that holds that SCH folder.
Variant DocumentsObject::open(Editor& editor, const std::string& file) {
    std::error_code error;
    // Normalising works on the text of the path alone and resolves "." and "..", so the test of
    // the folder name below sees the real last folder. From /work/p, "SCH/amp.2" becomes
    // /work/p/SCH/amp.2.
    std::filesystem::path full = std::filesystem::absolute(file, error).lexically_normal();
    if (error || full.parent_path().filename() != "SCH") {
        // A wrong path leaves its reason in lastError and returns a null object; the client gets
        // no error from the call.
        editor.lastError = file + ": not a sheet of a project's SCH folder";
        return none();
    }
    // stem() cuts only the last extension: "amp.2" gives amp and "a.b.2" gives a.b. The number
    // after the dot is not checked, because the design is opened as a whole.
    std::string design = full.stem().string();
    // Two levels up from the sheet: /work/p/SCH/amp.2 gives /work/p.
    std::string projectDir = full.parent_path().parent_path().string();
    DocPtr document = editor.openDesign(projectDir, design);
    if (!document) {
        return none();
    }
    return Variant(makeDocument(link(), document));
}

// The root object a client starts from. It also offers connection points for events, so it has a
// different base from the other objects and carries its own link, its own count and its own call
// of enter().
class ApplicationObjectImpl
    : public automation::Object<Dispatch, automation::ConnectionPointContainer> {
  public:
    explicit ApplicationObjectImpl(Link link) : link_(std::move(link)) {}

    Variant invoke(DispId id, InvokeKind kind, const Args& args) override {
        Editor& editor = enter(link_);
        if (id == app::kDocuments && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return Variant(Ptr<Dispatch>(automation::makeObject<DocumentsObject>(link_)));
        }
        if (id == app::kVisible && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return editor.visible;
        }
        if (id == app::kVisible && kind == InvokeKind::PropertyPut) {
            automation::requireArgCount(args, 1);
            editor.visible = args[0].asBool();
            return {};
        }
        if (id == app::kActiveView && isGet(kind)) {
            automation::requireArgCount(args, 0);
            DocPtr document = editor.activeDocument();
            // Checked before activeView is used as an index; with no active document, or one
            // without views, the client gets a null object.
            if (!document || document->views.empty()) {
                return none();
            }
            return Variant(makeView(link_, document, document->activeView));
        }
        if (id == app::kInitialize && isMethod(kind)) {
            // Two arguments are required; the first is stored as the editor's wdir and the second
            // is not read. The answer is always 0.
            automation::requireArgCount(args, 2);
            editor.wdir = args[0].asString();
            return 0;
        }
        if (id == app::kProjectDir && isGet(kind)) {
            automation::requireArgCount(args, 0);
            return editor.projectDir();
        }
        automation::throwMemberNotFound(id, kind);
    }

    Ptr<automation::ConnectionPoint> findConnectionPoint(const automation::Guid& iid) override {
        // Answers null where invoke would throw: for an editor that is gone and for an interface
        // other than the events one. This way in does not pass enter(), so enterCall is not run.
        if (!link_->editor || iid != kEventsIid) {
            return nullptr;
        }
        return Ptr<automation::ConnectionPoint>(&link_->editor->events());
    }

  private:
    Link link_;
    Counted counted_;
};

// Makes a new object at each call, so two requests for the same document give two distinct
// objects; clients cannot compare them by identity.
Ptr<Dispatch> makeDocument(const Link& link, const DocPtr& document) {
    return automation::makeObject<DocumentObject>(link, document);
}

Ptr<Dispatch> makeView(const Link& link, const DocPtr& document, size_t view) {
    return automation::makeObject<ViewObject>(link, document, view);
}

}  // namespace

Ptr<Dispatch> makeApplicationObject(std::shared_ptr<EditorLink> link) {
    return automation::makeObject<ApplicationObjectImpl>(std::move(link));
}

// Counts the application object and everything handed out from it that is not yet destroyed. Items
// kept inside a list count as well, so releasing a list may lower the number by more than one.
int liveAutomationObjects() {
    return liveCount();
}

}  // namespace qv::viewdraw
