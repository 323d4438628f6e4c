#pragma once
// The simulated schematic editor: one running instance with its open designs, their views and
// selections, and the automation objects it serves. Tests and the demo drive it through plain
// calls (open a design, select as the user would, shut down) and set its knobs directly; the
// program reaches it only through automation.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "automation/Dispatch.h"
#include "automation/EventSource.h"
#include "automation/Ptr.h"
#include "designdata/Lookup.h"
#include "designdata/SchematicDesign.h"
#include "viewdraw/ViewDrawIds.h"

namespace qv::viewdraw {

// One selected object of a view.
struct Selected {
    int type = 0;            // kTypeComponent, kTypeNet (a net segment) or kTypePin
    std::string instanceId;  // component and pin
    std::string pinNumber;   // pin
    std::string netName;     // net segment: the net on the view's sheet
    size_t segment = 0;      //   and the segment's index in it

    friend bool operator==(const Selected&, const Selected&) = default;
};

struct SelectedHash {
    size_t operator()(const Selected& s) const;
};

struct View {
    int sheet = 1;
    std::vector<Selected> selection;
    int refreshes = 0;  // calls of the refresh member after the client selected
    designdata::MemberIndex<Selected, SelectedHash> selectedIndex = {};  // of `selection`
};

// An open design: its sheets and one view per sheet.
struct Document {
    std::string projectDir;  // the folder holding SCH/
    std::string path;        // full path of sheet 1, the document's file
    designdata::SchematicDesign design;
    // Each sheet's instances by id and nets by name and label, for the calls that name one
    // object at a time; made when first asked for, and dropped when a sheet is read again.
    struct SheetLookup {
        designdata::NameIndex<designdata::Instance> instances{&designdata::Instance::id};
        designdata::NameIndex<designdata::SchematicNet> nets{&designdata::SchematicNet::name};
        // The first net with a segment of that label, by its position among the sheet's nets.
        std::unordered_map<std::string, size_t> labels;
        const designdata::SchematicNet* labelsOf = nullptr;  // the nets `labels` was made from
        size_t labelsCount = 0;
    };
    mutable std::map<int, SheetLookup> lookups;
    bool modified = false;
    std::vector<View> views;
    size_t activeView = 0;
    bool open = true;  // false once closed: objects that still refer to it fail
};

struct EditorLink;

class Editor {
  public:
    // An editor whose project folder is `projectDir`.
    explicit Editor(std::string projectDir);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // --- What the user does. Each fires the events the editor fires for it.

    // Opens design `design` of the project folder (or brings it forward when open); null
    // after telling why on `lastError` when it cannot be read.
    std::shared_ptr<Document> openDesign(const std::string& projectDir, const std::string& design);
    // Closes a document; its views are deactivated.
    void closeDocument(const std::shared_ptr<Document>& document);
    // Selects objects in the active view as the user would (Select with cause 0); `add` keeps
    // what was selected.
    void userSelect(const std::vector<Selected>& objects, bool add = false);
    // The editor quits: Shutdown is fired, then it stops answering and `onShutdown` runs.
    void shutdown();
    std::function<void()> onShutdown;

    // --- State.
    const std::string& projectDir() const { return projectDir_; }
    const std::vector<std::shared_ptr<Document>>& documents() const { return documents_; }
    std::shared_ptr<Document> activeDocument() const { return active_.lock(); }
    View* activeView();
    void activate(const std::shared_ptr<Document>& document, size_t view);
    bool visible = false;
    std::string wdir;       // as the initialisation call gave it
    std::string lastError;  // why the last open or reload failed

    // --- Knobs for tests.
    // Every automation call fails as from an editor that has gone away.
    bool gone = false;
    // After this many more automation calls the editor is gone (negative: never).
    int callsUntilGone = -1;

    // --- Automation.
    automation::Ptr<automation::Dispatch> application() const;
    automation::EventSource& events() { return *events_; }
    // Counts a call; raises the server-unavailable error once the editor is gone.
    void enterCall();
    // Fires an event on the application's connection point.
    void fire(automation::DispId event, const std::vector<automation::Variant>& args = {});
    // Runs at every automation call (before it acts) and every event fired (after the change
    // it tells of): whatever changes the editor's state does one or the other, so a window
    // that shows the state looks again once the caller is done. Set by the host.
    std::function<void()> changed;

    // Selection changes made through automation or by the user, with one Select event.
    void select(Document& document, size_t view, const std::vector<Selected>& objects, int cause);
    void clearSelection(Document& document, int sheet);
    // Selects in one view the object of that name on its sheet: an instance, a pin
    // "instance.number", or a net by its name or by a label of it (all its segments there).
    // False when the sheet has no such object.
    bool selectByName(Document& document, size_t view, const std::string& name);
    // Finds an object of design `design` (on `sheetHint` first, then on every sheet), shows
    // its sheet and selects it: a component by instance id, a net by name or label, a pin by
    // instance id and pin number. False when it is nowhere.
    bool searchAndSelect(const std::string& design, int type, const std::string& name,
                         const std::string& pin, int sheetHint);

    // Writes the document's sheets; false (and lastError) when they cannot be written.
    bool save(Document& document);
    // Reads sheet `number` again from its file, with every sheet no view shows (an editor
    // holds only the sheets it shows; the others are read when next needed, so they are never
    // stale); false (the document unchanged, lastError) when one cannot be read or they do not
    // fit together.
    bool reloadSheet(Document& document, int number);

    // Finding objects on one sheet of a document.
    const designdata::Instance* findInstance(const Document& document, int sheet,
                                             const std::string& id) const;
    // The net of that name on the sheet, or the net a segment label of that text names.
    const designdata::SchematicNet* findNet(const Document& document, int sheet,
                                            const std::string& nameOrLabel) const;

    // Live automation objects of every simulated editor, to prove that clients release what
    // they take.
    static int liveObjects();

  private:
    std::string projectDir_;
    std::vector<std::shared_ptr<Document>> documents_;
    std::weak_ptr<Document> active_;
    std::shared_ptr<EditorLink> link_;
    automation::Ptr<automation::Dispatch> application_;
    automation::Ptr<automation::EventSource> events_;
};

}  // namespace qv::viewdraw
