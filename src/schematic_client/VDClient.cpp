/*
 * Connects to the schematic editor through automation, either to a running one or to one it
 * starts, and keeps that connection until disconnect or destruction. Connecting attaches app_,
 * opens or picks a document, loads the cross reference that belongs to it, and last of all advises
 * the event sink. The order matters, because the cross reference's name is built from
 * schematicPath, which is set when a document is taken. Saving and reloading then work on the
 * documents the editor has open.
 */
#include "schematic_client/VDClient.h"

#include <cstdlib>

#include "automation/AutomationError.h"
#include "automation/ConnectionPoint.h"
#include "automation/Runtime.h"
#include "crossprobe/CrossTable.h"
#include "platform/Assert.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "schematic_client/CVdEventSink.h"
#include "schematic_client/SchematicHost.h"
#include "schematic_client/ViewDrawTable.h"
#include "shell/ShowMessage.h"
#include "shell/StatusLine.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"
#include "shell/WaitCursor.h"

namespace qv::schematic_client {

using automation::callMethod;
using automation::Dispatch;
using automation::getProperty;
using automation::Ptr;

namespace {

// Longest WDIR value taken, as the editor's own start-up reads it.
constexpr std::size_t kWdirMax = 260;

// What the initialisation call tells a freshly started editor about its client.
constexpr const char* kClientName = "Quorvane";

bool beginsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           platform::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

VDClient::VDClient(SchematicHost& host)
    : host_(host), sink_(automation::makeObject<CVdEventSink>(*this)) {}

VDClient::~VDClient() {
    // A client destroyed while connected still owns its reference and its advice; the editor
    // outlives us and must not keep either.
    if (app_.attached()) {
        // An exception that left the destructor would end the program, so a failed call is
        // swallowed and the release below still runs.
        try {
            setEventSink(app_.dispatch(), false);
        } catch (const automation::AutomationError&) {
            // The editor went away (its program ended): there is no advice left to take back.
        }
        app_.release();
    }
    // The editor may still hold the sink; it must not call back into a client that is gone.
    sink_->detachClient();
}

// Returns 1 when a document was taken and the event sink was advised, otherwise 0. An empty path
// means whatever document the editor shows now, so the project folder check applies only to a
// given path.
int VDClient::connect(std::string_view path) {
    if (!path.empty()) {
        std::optional<std::string> projectDir = getProjectDir();
        // Without a readable project folder there is nothing to hold the path against.
        if (projectDir && !beginsWithIgnoreCase(path, *projectDir)) {
            shell::ShowMessage(shell::kStrNotInProjectPath, shell::kMsgWarning,
                               std::string(path).c_str());
            return 0;
        }
    }

    std::optional<automation::Guid> clsid =
        automation::classRegistry().clsidFromProgId(vd::kProgId);
    // The editor's program identifier is not registered, so there is neither a running object to
    // look for nor a server to start.
    if (!clsid) {
        shell::SetStatusText("");
        return 0;
    }

    Ptr<automation::Unknown> active = automation::activeObjectTable().getActiveObject(*clsid);
    if (!active) {
        int result = startServer(*clsid, path);
        shell::SetStatusText("");
        return result;
    }

    Ptr<Dispatch> application = active.query<Dispatch>();
    if (!application) {
        shell::SetStatusText("");
        return 0;
    }
    // A reference left from a start whose document could not be opened is let go here rather
    // than dropped unreleased.
    app_.release();
    app_.attach(application.detach(), false);

    if (!app_.getBool(vd::kAppVisible)) {
        app_.put(vd::kAppVisible, true);
    }
    Ptr<Dispatch> documents = app_.getObject(vd::kAppDocuments);
    if (!QV_REQUIRE(documents) || !openSchematic(documents, path)) {
        // A running editor without a usable document is let go at once, unlike one started by
        // startServer.
        app_.release();
        shell::SetStatusText("");
        return 0;
    }
    workDir = app_.getString(vd::kAppProjectDir);
    // A missing cross reference only keeps the cross-probing pages away.
    loadConversionTable();
    // Only the advice decides the result; what loadConversionTable returned is ignored.
    int result = setEventSink(app_.dispatch(), true);
    shell::SetStatusText("");
    return result;
}

// Starts a new editor and brings it to the same state as an attached one. WDIR is checked before
// anything is created, so a missing, empty or overlong value starts no editor: 260 characters are
// accepted, 261 are not.
int VDClient::startServer(const automation::Guid& clsid, std::string_view path) {
    shell::SetStatusText("Getting WDIR variable...");
    const char* wdir = std::getenv("WDIR");
    if (!wdir || !*wdir) {
        return 0;
    }
    std::string wdirValue(wdir);
    if (wdirValue.size() > kWdirMax) {
        return 0;
    }

    shell::SetStatusText("Connecting to server...");
    app_.release();
    if (!app_.create(clsid)) {
        return 0;
    }

    shell::SetStatusText("Initializing server...");
    // Initialization comes before the editor is shown or asked for its documents.
    app_.call(vd::kAppInitialize, wdirValue, kClientName);
    app_.put(vd::kAppVisible, true);
    Ptr<Dispatch> documents = app_.getObject(vd::kAppDocuments);
    // On failure the started editor keeps running and stays attached.
    if (!QV_REQUIRE(documents) || !openSchematic(documents, path)) {
        return 0;
    }
    workDir = app_.getString(vd::kAppProjectDir);
    loadConversionTable();
    return setEventSink(app_.dispatch(), true);
}

// Picks the document to work with. Without a path it takes the active view's document, and fails
// when nothing is open. With a path it prefers a document already open under that name, ignoring
// case, and asks the editor to open the file only when none matches.
int VDClient::openSchematic(Ptr<Dispatch> documents, std::string_view path) {
    int32_t count = getProperty(documents, vd::kDocsCount).asLong();
    if (count == 0 && path.empty()) {
        return 0;
    }
    if (count > 0 && path.empty()) {
        Ptr<Dispatch> view = app_.getObject(vd::kAppActiveView);
        if (!QV_REQUIRE(view)) {
            return 0;
        }
        Ptr<Dispatch> document = callMethod(view, vd::kViewDocument).asObject();
        if (!QV_REQUIRE(document)) {
            return 0;
        }
        takeDocument(document);
        return 1;
    }
    for (int32_t i = 1; i <= count; ++i) {
        Ptr<Dispatch> document = callMethod(documents, vd::kDocsItem, i).asObject();
        if (document &&
            platform::equalsIgnoreCase(getProperty(document, vd::kDocPath).asString(), path)) {
            takeDocument(document);
            return 1;
        }
    }
    shell::SetStatusText("Opening file...");
    Ptr<Dispatch> document;
    {
        // The inner block ends the wait cursor as soon as the open call returns.
        shell::WaitCursor wait;
        document = callMethod(documents, vd::kDocsOpen, getSCHFileName(path)).asObject();
    }
    if (!document) {
        return 0;
    }
    takeDocument(document);
    return 1;
}

// The path is read back from the document, so schematicPath holds the editor's own spelling and
// not the caller's.
void VDClient::takeDocument(const Ptr<Dispatch>& document) {
    callMethod(document, vd::kDocActivate);
    schematicPath = getProperty(document, vd::kDocPath).asString();
}

// Advises the sink when on is true, or takes the advice back when false. Both ways look up the
// connection point afresh, and adviseCookie_ links the two calls: 0 stands for no advice.
int VDClient::setEventSink(Dispatch* application, bool on) {
    if (!QV_REQUIRE(application)) {
        return 0;
    }
    Ptr<automation::ConnectionPointContainer> container =
        Ptr<Dispatch>(application).query<automation::ConnectionPointContainer>();
    if (!container) {
        return 0;
    }
    Ptr<automation::ConnectionPoint> point = container->findConnectionPoint(vd::kEventsIid);
    if (!point) {
        return 0;
    }
    if (on) {
        adviseCookie_ = point->advise(sink_.get());
        return adviseCookie_ != 0 ? 1 : 0;
    }
    bool done = point->unadvise(adviseCookie_);
    adviseCookie_ = 0;
    return done ? 1 : 0;
}

// The table is emptied first, so no names of the closed design stay behind. The sink must be taken
// back before app_ is released, because unadvising needs the application's interface.
int VDClient::disconnect(int showStatus) {
    host_.crossTable().clear();
    if (showStatus) {
        shell::SetStatusText("Disconnecting sink...");
    }
    if (app_.attached()) {
        setEventSink(app_.dispatch(), false);
    }
    app_.release();
    return 1;
}

// Returns 1 when at least one document was found, even if none was modified and nothing had to be
// saved.
int VDClient::saveDesign() {
    Ptr<Dispatch> documents = app_.getObject(vd::kAppDocuments);
    if (!documents) {
        return 0;
    }
    bool seen = false;
    // The count is read again before each step: saving may change what is open.
    for (int32_t i = 1; i <= getProperty(documents, vd::kDocsCount).asLong(); ++i) {
        Ptr<Dispatch> document = callMethod(documents, vd::kDocsItem, i).asObject();
        if (!document) {
            continue;
        }
        seen = true;
        if (getProperty(document, vd::kDocModified).asBool()) {
            callMethod(document, vd::kDocSave);
        }
    }
    return seen ? 1 : 0;
}

// Goes from the active view to its document, then through all views of that document, reloading
// each view's sheet by its number. Views without a sheet are passed over.
int VDClient::reloadDesign() {
    Ptr<Dispatch> view = app_.getObject(vd::kAppActiveView);
    if (!view) {
        return 0;
    }
    Ptr<Dispatch> document = callMethod(view, vd::kViewDocument).asObject();
    if (!document) {
        return 0;
    }
    Ptr<Dispatch> views = callMethod(document, vd::kDocViews).asObject();
    if (!views) {
        return 0;
    }
    int result = 0;
    for (int32_t i = 1; i <= getProperty(views, vd::kCollCount).asLong(); ++i) {
        Ptr<Dispatch> each = callMethod(views, vd::kCollItem, i).asObject();
        if (!each) {
            continue;
        }
        Ptr<Dispatch> sheet = getProperty(each, vd::kViewSheet).asObject();
        if (!sheet) {
            continue;
        }
        int32_t number = getProperty(sheet, vd::kSheetNumber).asLong();
        result = callMethod(document, vd::kDocReloadSheet, number).asBool() ? 1 : 0;
    }
    return result;
}

int VDClient::loadConversionTable() {
    crossprobe::CrossTable& table = host_.crossTable();
    // Clearing before the file is looked for means a failed load leaves an empty table, never the
    // names of the previous design.
    table.clear();
    // Relative: the name builder has just made the project folder current.
    std::string name = getPXRFileName(schematicPath);
    if (!platform::fileExists(name)) {
        shell::ShowMessage(shell::kStrNoCrossReference, shell::kMsgWarning, name.c_str());
        return 0;
    }
    shell::SetStatusText("Loading conversion table...");
    bool loaded;
    {
        shell::WaitCursor wait;
        loaded = table.load(name);
    }
    shell::SetStatusText("");
    return loaded ? 1 : 0;
}

// Without the registry key, the folder remembered from an earlier call is returned and the current
// directory stays as it is. With the key, the value is read afresh and made the current directory,
// on which the relative names built below depend. A missing value or a folder that cannot be
// entered gives nullopt.
std::optional<std::string> VDClient::getProjectDir() {
    platform::Registry registry;
    if (!registry.keyExists(kProjectKey)) {
        return projectDir_;
    }
    std::optional<std::string> value = registry.read(kProjectKey, kProjectValue);
    if (!value) {
        return std::nullopt;
    }
    projectDir_ = *value;
    if (!platform::setCurrentDirectory(projectDir_)) {
        return std::nullopt;
    }
    return projectDir_;
}

// Reports a path outside the project but does not stop the caller, which still builds its name.
// With no readable project folder, nothing is checked.
void VDClient::checkProjectPath(std::string_view path) {
    std::optional<std::string> projectDir = getProjectDir();
    if (projectDir && !beginsWithIgnoreCase(path, *projectDir)) {
        platform::assertFailed("getSCHFileName: wrong project path", __FILE__, __LINE__);
    }
}

// The folder part of the path is dropped and replaced by "SCH/", relative to the project folder
// that checkProjectPath makes current.
std::string VDClient::getSCHFileName(std::string_view path) {
    QV_REQUIRE(!path.empty());
    checkProjectPath(path);
    return "SCH/" + platform::fileNamePart(path);
}

std::string VDClient::getPXRFileName(std::string_view path) {
    QV_REQUIRE(!path.empty());
    checkProjectPath(path);
    return platform::splitPath(path).base + ".PXR";
}

// Unlike the two builders above, this one leaves the project folder and the current directory
// alone.
std::string VDClient::getBareFileName(std::string_view path) {
    QV_REQUIRE(!path.empty());
    return platform::fileNamePart(path);
}

}  // namespace qv::schematic_client
