#pragma once
// The simulated layout application: one running instance with its open boards, their
// selections, and the automation objects it serves. Tests and the demo drive it through plain
// calls (open a board, select as the user would, edit, quit) and set its knobs directly; the
// program reaches it only through automation.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/Dispatch.h"
#include "automation/EventSource.h"
#include "automation/Ptr.h"
#include "boardwright/BoardwrightIds.h"
#include "designdata/AsciiDesign.h"
#include "designdata/Eco.h"
#include "designdata/Lookup.h"
#include "designdata/Result.h"

namespace qv::boardwright {

// The selected objects of a board by kind, each in the order it was selected. Pins are named
// "<refdes>.<pin number>".
struct Selection {
    std::vector<std::string> components;
    std::vector<std::string> nets;
    std::vector<std::string> pins;

    // The names of kKindComponent, kKindNet or kKindPin; null for another kind.
    std::vector<std::string>* of(int kind);
    const std::vector<std::string>* of(int kind) const;
    bool empty() const { return components.empty() && nets.empty() && pins.empty(); }

    friend bool operator==(const Selection&, const Selection&) = default;
};

// An open board.
struct Document {
    std::string path;               // full path of the board file; empty for an untitled board
    designdata::AsciiDesign board;  // always with `board` set and every section
    bool modified = false;
    int32_t mode = 0;  // document member 11007; the export writes only in kExportMode
    Selection selection;
    bool open = true;  // false once closed: objects that still refer to it fail
    // Lookups for the calls that name one object at a time.
    designdata::NameIndex<designdata::Component> componentIndex{&designdata::Component::refdes};
    designdata::NameIndex<designdata::AsciiNet> netIndex{&designdata::AsciiNet::name};
    designdata::NameIndex<designdata::AsciiPartType> partTypeIndex{
        &designdata::AsciiPartType::name};
    // Of selection.components, nets and pins (by kind - 1).
    std::array<designdata::MemberIndex<std::string>, 3> selectedIndex;
    automation::Ptr<automation::EventSource> events;  // the document's connection point

    // The edit journal beside the board: its path with the extension ".eco"; empty while
    // the board is untitled.
    std::string journalPath() const;
};

// One call of application member 10510.
struct LibraryNotice {
    int32_t code = 0;
    std::string library;  // the text passed: the library's folder and name
    // With kNoticeLibraryChanged: the part types the library's part types section held when
    // the application read it, -1 when it could not be read. -1 for other codes.
    int partTypes = -1;
};

struct ApplicationLink;

class Application {
  public:
    // An application whose program file is `programPath`; its configuration file is beside
    // it (same folder and name, ".ini").
    explicit Application(std::string programPath);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // --- What the user does. Each fires the events the application fires for it.

    // Opens the board file at `path` and makes it the active document (OpenDocument fired when
    // the active document changes). A file that does not exist gives a new empty board under
    // that path, written on the first save. Null, after telling why on `lastError`, when the
    // file cannot be read or is not a board file.
    std::shared_ptr<Document> openBoard(const std::string& path);
    // A new untitled board, made the active document (OpenDocument fired).
    std::shared_ptr<Document> newBoard();
    // Closes a document; the last one opened before it becomes active.
    void closeDocument(const std::shared_ptr<Document>& document);
    // Replaces the active board's selection of `kind` by `names` (added to it when `add`),
    // as a click in the board does; names of objects the board lacks are passed over.
    // SelectionChange fired when the selection changed.
    void userSelect(int kind, const std::vector<std::string>& names, bool add = false);
    // Makes `selection` the active board's whole selection, as a click in the board that
    // picks objects of several kinds does; names the board lacks are passed over.
    // SelectionChange fired when the selection changed.
    void userSelect(const Selection& selection);
    // The application quits: Quit is fired, then it stops answering and `onQuit` runs.
    void quit();
    std::function<void()> onQuit;

    // Writes the board file; Save fired. False (and lastError) when the board is untitled or
    // the file cannot be written; the document then stays modified.
    bool save(Document& document);
    // Writes the board under `path`, which becomes the document's; the Save As folder follows
    // it. Save fired. False (and lastError) when it cannot be written.
    bool saveAs(Document& document, const std::string& path);

    // --- Edits in the board. Each is applied as the one-change ECO it is recorded as in the
    // document's journal (RENPART, CHGDECAL, SWAPGATE, SWAPPIN, PLACE, UNPLACE), so the same
    // checks hold; a refused edit, or one the journal cannot take, leaves board and journal
    // as they were. PositionsChange is fired when the placement changed.
    designdata::Result<void> renameComponent(Document& document, const std::string& from,
                                             const std::string& to);
    designdata::Result<void> changeDecal(Document& document, const std::string& refdes,
                                         const std::string& decal);
    // Gates by letter ("A", "B").
    designdata::Result<void> swapGates(Document& document, const std::string& refdes,
                                       const std::string& gate1, const std::string& gate2);
    // Pins as "<refdes>.<pin number>".
    designdata::Result<void> swapPins(Document& document, const std::string& pin1,
                                      const std::string& pin2);
    // Places a component, or moves one that is placed.
    designdata::Result<void> placeComponent(Document& document, const std::string& refdes, double x,
                                            double y, designdata::Side side, double rotation);
    designdata::Result<void> unplaceComponent(Document& document, const std::string& refdes);

    // --- What the automation members do, callable directly as well.

    // Selects (`on`) or deselects the object of `kind` called `name`; kKindAll with an empty
    // name and `on` false clears the whole selection, and a kind's empty name with `on` false
    // clears that kind. SelectionChange fired when the selection changed. False when the kind
    // or the request is not one of these, or the board has no such object.
    bool select(Document& document, int kind, const std::string& name, bool on);
    // Whether the board has an object of that kind and name.
    bool hasObject(const Document& document, int kind, const std::string& name) const;
    // Every object of a kind: components in board order, nets likewise, pins by component
    // and in their part type's order.
    std::vector<std::string> objectsOf(const Document& document, int kind) const;
    // Imports an ASCII design file (its first line catalogue text 1759) into the board.
    // False (and lastError) when the file is refused; the board is then unchanged.
    bool importAscii(Document& document, const std::string& path);
    // Applies an ECO file to the board; false (and lastError) when refused, board unchanged.
    bool importEco(Document& document, const std::string& path);
    // Writes the sections of `mask` as an ASCII design file. Only while the document's mode
    // is kExportMode, with a format version from 1, and when the file can be written; false
    // (and lastError, nothing written) otherwise.
    bool exportAscii(Document& document, const std::string& path, int32_t mask, int32_t version);
    // Member 10510: recorded in libraryNotices; kNoticeLibraryChanged reads the library.
    void notify(int32_t code, const std::string& text);

    // --- State.
    const std::string& programPath() const { return programPath_; }
    // The configuration file beside the program.
    std::string configurationPath() const;
    // A directory of the configuration file's [directories] section; a relative one is taken
    // from the file's folder. Empty when not set.
    std::string directory(const char* key) const;
    // The message catalogue in the configuration file's [directories] SystemDir.
    std::string cataloguePath() const;
    // A text of that catalogue, read afresh; nullopt when it has none.
    std::optional<std::string> messageText(int number) const;

    const std::vector<std::shared_ptr<Document>>& documents() const { return documents_; }
    std::shared_ptr<Document> activeDocument() const { return active_.lock(); }
    // Makes an open document the active one; OpenDocument fired when that changed it.
    void activate(const std::shared_ptr<Document>& document);

    std::string name{kApplicationName};
    std::string version{kApplicationVersion};
    bool visible = false;
    std::string saveAsDirectory;  // member 10004; at start the configuration's FileDir
    std::string lastError;        // why the last open, save, import, export or edit failed
    std::vector<LibraryNotice> libraryNotices;

    // --- Knobs for tests.
    // Every automation call fails as from an application that has gone away.
    bool gone = false;
    // After this many more automation calls the application is gone (negative: never).
    int callsUntilGone = -1;

    // --- Automation.
    automation::Ptr<automation::Dispatch> dispatch() const;
    automation::EventSource& events() { return *events_; }
    // Counts a call; raises the server-unavailable error once the application is gone.
    void enterCall();
    // Fires an event on the application's connection point, or on a document's.
    void fire(automation::DispId event, const std::vector<automation::Variant>& args = {});
    void fire(Document& document, automation::DispId event);
    // Runs at every automation call (before it acts) and every event fired (after the change
    // it tells of): whatever changes the application's state does one or the other, so a
    // window that shows the state looks again once the caller is done. Set by the host.
    std::function<void()> changed;

    // Live automation objects of every simulated application, to prove that clients release
    // what they take.
    static int liveObjects();

  private:
    std::shared_ptr<Document> addDocument(std::string path, designdata::AsciiDesign board);
    designdata::Result<void> edit(Document& document, designdata::EcoChange change);
    // After the board changed: selected objects it no longer has are dropped, and the events
    // for what changed since `before` and `selectedBefore` are fired.
    void boardChanged(Document& document, const designdata::AsciiDesign& before,
                      Selection selectedBefore);
    bool writeBoardFile(Document& document, const std::string& path);

    std::string programPath_;
    std::vector<std::shared_ptr<Document>> documents_;
    std::weak_ptr<Document> active_;
    std::shared_ptr<ApplicationLink> link_;
    automation::Ptr<automation::Dispatch> dispatch_;
    automation::Ptr<automation::EventSource> events_;
};

}  // namespace qv::boardwright
