/*
 * Finds or starts the layout application, makes the wanted design active and keeps the event sink
 * advised on both. connect runs the whole sequence: search the running objects, offer to save
 * another active design, open, then advise. disconnect takes the sinks off first and lets the
 * reference go last. The two share app_ and the two cookies, where a cookie of 0 means that side
 * is not advised.
 */
#include "layout_client/BWRTClient.h"

#include <glob.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "automation/ConnectionPoint.h"
#include "automation/Runtime.h"
#include "layout_client/BoardwrightTable.h"
#include "layout_client/CLayoutEventSink.h"
#include "layout_client/LayoutHost.h"
#include "platform/Assert.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "shell/LayoutConfiguration.h"
#include "shell/ShowMessage.h"
#include "shell/StatusLine.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"
#include "shell/WaitCursor.h"

namespace qv::layout_client {

using automation::callMethod;
using automation::Dispatch;
using automation::getProperty;
using automation::Ptr;

namespace {

constexpr const char* kSaveQuestion = "Remote PCB documet is modified\nDo you want to save it?";
constexpr const char* kSaveAsFilter =
    "Boardwright Files (*.pcb)|*.pcb|Zovorir job Files (*.job) |*.job||";

// The files a path matches as a pattern, in the order the system lists them.
std::vector<std::string> matchingFiles(const std::string& pattern) {
    std::vector<std::string> files;
    glob_t found{};
    if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            files.emplace_back(found.gl_pathv[i]);
        }
    }
    ::globfree(&found);
    // GLOB_NOSORT leaves the order open, so this sort makes the first match predictable: a.pcb
    // comes before b.pcb.
    std::sort(files.begin(), files.end());
    return files;
}

// Makes the path absolute and folds its dots without needing the file to exist, so it also serves
// a design not yet written: in /work, sub/../top.pcb becomes /work/top.pcb. On an error the path
// comes back unchanged.
std::string fullPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

// The braced class id in a running object's display name, if any.
std::optional<automation::Guid> classIdIn(const std::string& displayName) {
    std::size_t open = displayName.find('{');
    if (open == std::string::npos) {
        return std::nullopt;
    }
    std::size_t close = displayName.find('}', open);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // The length takes in both braces: in "x{ab}" open is 1 and close is 4, so the 4 characters
    // "{ab}" are parsed.
    return automation::Guid::parse(displayName.substr(open, close - open + 1));
}

}  // namespace

// sink_ is the last member declared, so the client's other fields are already initialised when
// *this is handed to the sink.
BWRTClient::BWRTClient(LayoutHost& host)
    : host_(host), sink_(automation::makeObject<CLayoutEventSink>(*this)) {}

BWRTClient::~BWRTClient() {
    if (app_.attached()) {
        try {
            setEventSinks(0);
        } catch (const automation::AutomationError&) {
            // The application went away; there is nothing left to unadvise.
        }
        app_.release();
    }
    // The sink is held by reference count and was built with this client, so it can outlive the
    // client if something else still holds it; the link is cut here for that case.
    sink_->detachClient();
}

int BWRTClient::connect() {
    if (!QV_REQUIRE(connected == 0)) {
        return 0;
    }
    shell::WaitCursor wait;
    shell::SetStatusText("Connecting to Boardwright...");
    bool mustOpen = true;
    std::optional<automation::Guid> clsid = automation::Guid::parse(shell::kLayoutClassId);

    if (clsid && findRunningApplication(*clsid)) {
        Ptr<Dispatch> document = app_.getObject(bw::kAppActiveDocument);
        if (!document) {
            return 0;
        }
        std::string name = getProperty(document, bw::kDocPath).asString();
        if (pcbPath.empty()) {
            pcbPath = name;
        }
        // An empty pcbPath has just taken the active design's path, so it matches here and nothing
        // is saved or opened.
        if (platform::equalsIgnoreCase(pcbPath, name)) {
            mustOpen = false;
        } else if (!saveActiveDocument()) {
            return 0;
        }
    } else {
        if (pcbPath.empty()) {
            mustOpen = false;
        }
        if (!clsid || !app_.create(*clsid)) {
            shell::ShowMessage(shell::kStrConnectionFailed, shell::kMsgWarning);
            return 0;
        }
    }

    if (mustOpen) {
        std::vector<std::string> matches = matchingFiles(pcbPath);
        // No match or one means the path is used as typed, which covers a design that does not
        // exist yet. With several, the first in sorted order is opened and the path completion and
        // save below are skipped.
        bool typed = matches.size() <= 1;
        std::string toOpen = typed ? pcbPath : matches.front();
        // The document sink belongs to the design about to be replaced.
        setEventSinks(0);
        Ptr<Dispatch> document = app_.call(bw::kAppOpen, toOpen).asObject();
        if (!document) {
            return 0;
        }
        if (typed) {
            std::string full = fullPath(pcbPath);
            // The completed path replaces the typed one only when it is within the length limit
            // and differs by more than letter case.
            if (full.size() <= platform::kMaxPath && !platform::equalsIgnoreCase(full, pcbPath)) {
                pcbPath = full;
            }
            // A design that did not exist is written at once; an existing one is saved under
            // its full path.
            callMethod(document, bw::kDocSaveAs, pcbPath);
        }
    }

    if (!app_.getBool(bw::kAppVisible)) {
        app_.put(bw::kAppVisible, true);
    }
    connected = 1;
    // Advised last, because the document sink goes on whichever document is active at this moment.
    setEventSinks(1);
    return 1;
}

// A supported instance stays attached in app_ for the caller; a rejected one is released before
// the next is tried.
int BWRTClient::findRunningApplication(const automation::Guid& clsid) {
    automation::RunningObjectTable& table = automation::runningObjectTable();
    for (const Ptr<automation::Moniker>& moniker : table.enumRunning()) {
        std::optional<automation::Guid> id = classIdIn(moniker->displayName());
        if (!id || *id != clsid) {
            continue;
        }
        Ptr<Dispatch> application = table.getObject(*moniker).query<Dispatch>();
        if (!application) {
            continue;
        }
        // A reference still held from an earlier attempt is let go before another is taken.
        app_.release();
        app_.attach(application.detach(), false);
        try {
            std::string version = app_.getString(bw::kAppVersion);
            std::string name = app_.getString(bw::kAppName);
            // The value is not used. The call checks that the instance answers, since a failure
            // throws and the instance is then skipped.
            app_.getBool(bw::kAppVisible);
            if (isSupportedApplication(name, version)) {
                return 1;
            }
        } catch (const automation::AutomationError&) {
            // An instance that no longer answers is skipped like an unsupported one.
        }
        app_.release();
    }
    return 0;
}

// The parts around the first point are compared as numbers: against 3.0, "3.10" gives 3 and 10 and
// passes, "3" counts as 3.0 and passes, and "2.9" fails on the major number.
int BWRTClient::isSupportedApplication(std::string_view name, std::string_view version) {
    std::string text(version);
    int major = std::atoi(text.c_str());
    std::size_t point = text.find('.');
    int minor = point == std::string::npos ? 0 : std::atoi(text.c_str() + point + 1);
    if (name != bw::kSupportedName) {
        return 0;
    }
    return major > bw::kSupportedMajor ||
                   (major == bw::kSupportedMajor && minor >= bw::kSupportedMinor)
               ? 1
               : 0;
}

int BWRTClient::saveActiveDocument() {
    Ptr<Dispatch> document = app_.getObject(bw::kAppActiveDocument);
    if (!QV_REQUIRE(document)) {
        return 0;
    }
    if (getProperty(document, bw::kDocSaved).asBool()) {
        return 1;
    }
    shell::StdDialog dialog;
    switch (dialog.AskYesNoCancel(kSaveQuestion)) {
        case shell::kAnswerCancel:
            return 0;
        case shell::kAnswerYes:
            break;
        default:
            return 1;
    }
    // A design without a path needs a name from the user, and an empty choice counts as
    // cancelling.
    std::string name = getProperty(document, bw::kDocPath).asString();
    if (!name.empty()) {
        callMethod(document, bw::kDocSave);
    } else {
        std::string directory = app_.getString(bw::kAppSaveAsDirectory);
        std::string chosen = shell::StdDialog().SaveFilePrompt("File Save As", "pcb", kSaveAsFilter,
                                                               "default.pcb", directory);
        if (chosen.empty()) {
            return 0;
        }
        callMethod(document, bw::kDocSaveAs, chosen);
    }
    QV_REQUIRE(getProperty(document, bw::kDocSaved).asBool());
    return 1;
}

int BWRTClient::setEventSinks(int on) {
    int result = appCookie_ != 0 && docCookie_ != 0 ? 1 : 0;
    if (!app_.attached()) {
        appCookie_ = 0;
        docCookie_ = 0;
        return result;
    }
    if (on) {
        // A side already advised is left alone, so repeated calls do not advise the sink twice. A
        // side that failed keeps cookie 0 and is tried again on the next call.
        if (appCookie_ == 0) {
            adviseOne(false, true);
        }
        if (docCookie_ == 0) {
            adviseOne(true, true);
        }
    } else {
        if (appCookie_ != 0) {
            adviseOne(false, false);
        }
        if (docCookie_ != 0) {
            adviseOne(true, false);
        }
    }
    return result;
}

bool BWRTClient::adviseOne(bool onDocument, bool on) {
    Ptr<Dispatch> object(app_.dispatch());
    if (onDocument) {
        // The connection point is looked up on the document active now, so the sink must come off
        // before another document becomes active; connect does this ahead of kAppOpen.
        object = app_.getObject(bw::kAppActiveDocument);
        if (!QV_REQUIRE(object)) {
            return false;
        }
    }
    auto container = object.query<automation::ConnectionPointContainer>();
    if (!container) {
        return false;
    }
    auto point = container->findConnectionPoint(onDocument ? bw::kDocumentEventsIid
                                                           : bw::kApplicationEventsIid);
    if (!point) {
        return false;
    }
    uint32_t& cookie = onDocument ? docCookie_ : appCookie_;
    if (on) {
        cookie = point->advise(sink_.get());
        return cookie != 0;
    }
    bool done = point->unadvise(cookie);
    // Cleared whatever unadvise returned, so the same cookie is not handed back twice.
    cookie = 0;
    return done;
}

int BWRTClient::disconnect() {
    shell::WaitCursor wait;
    QV_REQUIRE(connected != 0);
    // A call that arrives while the first is still at work is refused. The flag is reset both on
    // success and after an automation failure, or no later disconnect could run.
    if (disconnecting == 1) {
        platform::assertFailed("Recursive call to disconnect", __FILE__, __LINE__);
        return 0;
    }
    disconnecting = 1;
    shell::SetStatusText("Disconnecting from Boardwright...");
    try {
        setEventSinks(0);
        app_.release();
    } catch (const automation::AutomationError& error) {
        disconnecting = 0;
        reportOleException(error);
        // The reference is let go all the same: nothing more can be asked of that application.
        app_.release();
        appCookie_ = 0;
        docCookie_ = 0;
        // reportOleException has set connected to 0 if the server was gone, which counts as
        // disconnected. After another failure it is still set and the result is 0.
        return connected == 0 ? 1 : 0;
    }
    connected = 0;
    disconnecting = 0;
    return 1;
}

void BWRTClient::reportOleException(const automation::AutomationError& error) {
    int32_t code = error.scode();
    if (code == 0) {
        return;
    }
    if (automation::facilityOf(code) == automation::status::kFacilityWindows) {
        code = automation::codeOf(code);
    }
    // codeOf is applied again here, so the test works whether or not the code was reduced above.
    if (automation::codeOf(code) == automation::status::kRpcServerUnavailableCode) {
        connected = 0;
        disconnecting = 0;
    }
    char text[512];
    std::snprintf(text, sizeof text, "OLE exception: %s (%lx)",
                  automation::statusText(code).c_str(),
                  static_cast<unsigned long>(static_cast<uint32_t>(code)));
    shell::SetStatusText(text);
}

}  // namespace qv::layout_client
