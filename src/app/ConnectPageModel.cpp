/*
 * Turns the page's clicks into calls on the two tool clients and the annotation workflows, then
 * brings boxes, captions and command buttons into line with the outcome. The connected flags live
 * in the clients but are set here once a connect or disconnect has gone through.
 * updateCommandButtons reads those flags, so they must change before it runs. Both Connect
 * handlers end in afterConnectionChange, while the three annotation commands first pass
 * configurationCheck and stop when it fails.
 */
#include "app/ConnectPageModel.h"

#include "app/AnnotationDialogs.h"
#include "app/CQuorvaneApp.h"
#include "automation/AutomationError.h"
#include "automation/DispatchDriver.h"
#include "crossprobe/CrossTable.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/BoardwrightTable.h"
#include "platform/Assert.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "schematic_client/VDClient.h"
#include "schematic_client/ViewDrawTable.h"
#include "shell/AppPaths.h"
#include "shell/FileViewer.h"
#include "shell/LayoutConfiguration.h"
#include "shell/ShowMessage.h"
#include "shell/StatusLine.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"
#include "workflows/Annotation.h"

namespace qv::app {
namespace {

constexpr std::string_view kDocumentsSection = "Documents";

// What one Browse button needs. The settings key serves both ways: it supplies the starting path
// when the box is empty and receives the path chosen. The filter is a label and a pattern parted
// by a bar, closed by a double bar.
struct BrowsePrompt {
    const char* title;
    const char* defaultExtension;
    const char* filter;
    const char* settingsKey;
};

BrowsePrompt browsePrompt(DocumentField field) {
    switch (field) {
        case DocumentField::Layout:
            return {"Open Boardwright file", "pcb", "BWRT Files|*.pcb;*.job||",
                    "Boardwright_Document"};
        case DocumentField::Schematic:
            return {"Open ViewDraw Schematic", "1", "All Files (*.*)|*.*||", "ViewDraw_Document"};
        case DocumentField::Configuration:
        // Shares the configuration answer, so a value outside the enumeration still gets a usable
        // prompt.
        default:
            return {"Open Forward/Backward Configuration", "cfg", "Config Files (*.cfg)|*.cfg||",
                    "Fwd_Bck_Configuration_Document"};
    }
}

// The boxes hold at most a path's worth of characters.
std::string boxText(const std::string& text) {
    // Longer text is cut without a message, so a path over the limit is then looked up in its
    // shortened form.
    return text.substr(0, platform::kMaxPath);
}

// Built anew for each use, so a read or write goes to whatever settings file is current at that
// moment.
platform::Profile settings() {
    return platform::Profile(shell::settingsFilePath());
}

}  // namespace

// The page holds a reference, so the application object must outlive it.
ConnectPageModel::ConnectPageModel(CQuorvaneApp& app) : app_(app) {}

// The stored configuration path may be relative, so it is expanded before it reaches the box.
// Captions, read-only flags and button states are left alone; activate works out the command
// buttons.
void ConnectPageModel::initialize() {
    configuration = shell::SettingsPathFromStored(
        settings().getString(kDocumentsSection, "Fwd_Bck_Configuration_Document", ""));
    layout.text.clear();
    schematic.text.clear();
}

void ConnectPageModel::activate() {
    updateCommandButtons();
}

DocumentField ConnectPageModel::focusField() const {
    if (!layout.readOnly) {
        return DocumentField::Layout;
    }
    if (!schematic.readOnly) {
        return DocumentField::Schematic;
    }
    return DocumentField::Configuration;
}

// Each command adds a condition to the one before: Forward needs the schematic and a library name,
// Compare also the layout, Backward also a loaded cross reference. With both tools connected, a
// library named and no cross reference, Forward and Compare are offered and Backward is not. Call
// this after a change to any of these inputs, as nothing here watches them.
void ConnectPageModel::updateCommandButtons() {
    bool schematicConnected = app_.schematic().connected == 1;
    bool layoutConnected = app_.layoutConnected();
    forwardEnabled = schematicConnected && !app_.libraryName().empty();
    compareEnabled = forwardEnabled && layoutConnected;
    backwardEnabled = compareEnabled && app_.crossTable().isLoaded() != 0;
    app_.notifyModelChanged();
}

void ConnectPageModel::onLayoutConnect() {
    layout_client::BWRTClient& client = app_.layout();
    if (client.connected == 1) {
        // A disconnect that returns 0 leaves the flag and the whole block as connected, so the
        // user can try again.
        if (client.disconnect() == 0) {
            return;
        }
        client.connected = 0;
        layout.connectCaption = "Connect";
        layout.readOnly = false;
        layout.browseEnabled = true;
        // Puts the real path back in place of the "Untitled" shown for a design without one;
        // otherwise the next connect would take that word for a file name.
        layout.text = client.pcbPath;
    } else {
        // Trailing blanks go first, because they would otherwise end up in the name or extension
        // when the path is split.
        std::string path = boxText(layout.text);
        while (!path.empty() && path.back() == ' ') {
            path.pop_back();
        }
        platform::PathParts parts = platform::splitPath(path);
        // Skipped for an empty box or a bare folder, which name no file to look for. A name
        // without an extension gets one: "C:\work\amp" becomes "C:\work\amp.pcb", while
        // "C:\work\amp.job" stays as typed.
        if (!parts.base.empty() || !parts.ext.empty()) {
            if (parts.ext.empty()) {
                path = platform::makePath(parts.drive, parts.dir, parts.base, ".pcb");
            }
            if (!platform::fileExists(path)) {
                // A missing file is a warning here, not a stop: the connection is still attempted
                // with that path. The schematic side returns instead.
                shell::ShowMessage(shell::kStrNewPcbFile, shell::kMsgWarning, path.c_str());
            }
        }
        // connect takes no path, so it has to be in the client beforehand. It stays there when the
        // connection fails.
        client.pcbPath = path;
        if (!client.connect()) {
            return;
        }
        // The running application may know its configuration file better than the registry.
        shell::LocateLayoutConfiguration();
        markLayoutConnected();
    }
    afterConnectionChange();
}

// Makes no connection itself, so the caller must already have one. It sets the client's flag too,
// which lets onForward use it after its dialog has connected. It does not recompute the command
// buttons; both callers do that afterwards.
void ConnectPageModel::markLayoutConnected() {
    layout_client::BWRTClient& client = app_.layout();
    client.connected = 1;
    layout.connectCaption = "Disconnect";
    layout.text = client.pcbPath.empty() ? "Untitled" : client.pcbPath;
    layout.readOnly = true;
    layout.browseEnabled = false;
    app_.notifyModelChanged();
}

void ConnectPageModel::onSchematicConnect() {
    schematic_client::VDClient& client = app_.schematic();
    if (client.connected == 1) {
        // Unlike the layout side, the result is not consulted: the block always goes back to its
        // unconnected state.
        client.disconnect(1);
        client.connected = 0;
        schematic.connectCaption = "Connect";
        schematic.readOnly = false;
        schematic.browseEnabled = true;
    } else {
        std::string path = boxText(schematic.text);
        int result;
        if (!path.empty()) {
            if (!platform::fileExists(path)) {
                shell::ShowMessage(shell::kStrFileNotFound, shell::kMsgWarning, path.c_str());
                return;
            }
            result = client.connect(path);
        } else {
            // With an empty box the client is left to find the schematic, and the box then shows
            // the path it settled on. A typed path stays in the box as it was.
            result = client.connect();
            if (result) {
                schematic.text = client.schematicPath;
            }
        }
        if (!result) {
            return;
        }
        client.connected = 1;
        schematic.connectCaption = "Disconnect";
        schematic.readOnly = true;
        schematic.browseEnabled = false;
    }
    afterConnectionChange();
}

// Needs a main window, since updateConnectionState does. The status line is cleared last of the
// updates, so text left by the connection attempt does not linger.
void ConnectPageModel::afterConnectionChange() {
    updateCommandButtons();
    app_.updateConnectionState();
    shell::SetStatusText("");
    app_.notifyModelChanged();
}

void ConnectPageModel::onBrowse(DocumentField field) {
    BrowsePrompt prompt = browsePrompt(field);
    std::string* box = field == DocumentField::Layout      ? &layout.text
                       : field == DocumentField::Schematic ? &schematic.text
                                                           : &configuration;
    // What is in the box wins over the path remembered in the settings file, which is read just
    // when the box is empty.
    std::string initial = boxText(*box);
    if (initial.empty()) {
        initial = boxText(shell::SettingsPathFromStored(
            settings().getString(kDocumentsSection, prompt.settingsKey, "")));
    }
    shell::StdDialog dialog;
    std::string chosen =
        dialog.OpenFilePrompt(prompt.title, prompt.defaultExtension, prompt.filter, initial, "");
    // Cancelling leaves both the box and the remembered path as they were.
    if (chosen.empty()) {
        return;
    }
    *box = chosen;
    // The box keeps the path as chosen; the file gets the stored form, which
    // SettingsPathFromStored expands again on reading.
    settings().write(kDocumentsSection, prompt.settingsKey, shell::SettingsPathToStored(chosen));
    app_.notifyModelChanged();
}

void ConnectPageModel::onEditConfiguration() {
    if (!configuration.empty()) {
        shell::ShowFile(configuration);
    }
}

int ConnectPageModel::configurationCheck() {
    std::string path = boxText(configuration);
    // Handed over before the tests, so an empty or missing path also replaces the one set earlier.
    shell::setNetlistConfigurationPath(path);
    if (path.empty()) {
        shell::ShowMessage(shell::kStrNoConfigurationDocument, shell::kMsgWarning);
        return 0;
    }
    if (!platform::fileExists(path)) {
        shell::ShowMessage(shell::kStrFileNotFound, shell::kMsgWarning, path.c_str());
        return 0;
    }
    return 1;
}

int ConnectPageModel::onCompare() {
    // A command starts on a clear status line: what it says there is its own.
    shell::SetStatusText("");
    if (configurationCheck() == 0) {
        return 0;
    }
    // The flag is passed by address and keeps its earlier value when the configuration check ends
    // the command first.
    int result = workflows::CompareDesigns(app_.workflowHost(), &compareFoundDifferences);
    // The netlister may have made the cross reference that Backward waits for.
    updateCommandButtons();
    app_.updateConnectionState();
    return result;
}

int ConnectPageModel::onForward() {
    shell::SetStatusText("");
    // The options dialog runs through the main window, so without one the command counts as not
    // started and returns 0.
    if (configurationCheck() == 0 || !QV_REQUIRE(app_.mainWindow())) {
        return 0;
    }
    layout_client::BWRTClient& client = app_.layout();
    // Remembered before the dialog runs, because the dialog may connect the layout application
    // itself. Comparing before and after tells a new connection, whose block must be marked, from
    // one already shown. The client's path is likewise filled from the box just when there is no
    // connection yet.
    const bool wasConnected = client.connected == 1;
    if (!wasConnected) {
        client.pcbPath = boxText(layout.text);
    }
    ForwardDialogModel dialog(app_);
    dialog.initialize();
    app_.mainWindow()->runForwardDialog(dialog);
    if (!wasConnected && client.connected == 1) {
        markLayoutConnected();
        shell::SetStatusText("");
    }
    // A connection made by the dialog, or the cross reference made by the netlister, changes
    // what the page offers.
    updateCommandButtons();
    app_.updateConnectionState();
    // Brings the layout application into view after a successful run. An automation error is
    // reported through the client but does not change the result, as the forward work is already
    // done.
    if (dialog.result != 0) {
        try {
            client.application().put(layout_client::bw::kAppVisible, true);
        } catch (const automation::AutomationError& error) {
            client.reportOleException(error);
        }
    }
    return dialog.result;
}

int ConnectPageModel::onBackward() {
    shell::SetStatusText("");
    // Same gate as onForward: a usable configuration file first, then a main window to show the
    // dialog.
    if (configurationCheck() == 0 || !QV_REQUIRE(app_.mainWindow())) {
        return 0;
    }
    BackwardDialogModel dialog(app_);
    dialog.initialize();
    app_.mainWindow()->runBackwardDialog(dialog);
    if (dialog.result != 0) {
        try {
            app_.schematic().application().put(schematic_client::vd::kAppVisible, true);
        } catch (const automation::AutomationError&) {
            // Bringing the editor to view is a courtesy; the annotation itself is done.
        }
    }
    return dialog.result;
}

}  // namespace qv::app
