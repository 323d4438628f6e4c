// What the application object does for the clients, cross-probing and the main window: the
// sheet's connection state, the pages' lists and the reactions to the tools' events.

#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "layout_client/BoardwrightTable.h"
#include "platform/Assert.h"
#include "probing/SelectionPassing.h"
#include "shell/LayoutConfiguration.h"
#include "shell/StatusLine.h"

namespace qv::app {

void CQuorvaneApp::attachMainWindow(MainWindow* window, SheetModel* sheet) {
    mainWindow_ = window;
    sheet_ = sheet;
}

void CQuorvaneApp::updateConnectionState() {
    if (!QV_REQUIRE(sheet_ != nullptr)) {
        return;
    }
    sheet_->updateConnectionState();
}

void CQuorvaneApp::notifyModelChanged() {
    if (mainWindow_) {
        mainWindow_->modelChanged();
    }
}

void CQuorvaneApp::installLayoutProgramPath() {
    // While the layout client holds the application, its configuration file is found beside
    // the application's own program.
    shell::SetLayoutProgramPathProvider([this]() -> std::optional<std::string> {
        if (!bwClient_.application().attached()) {
            return std::nullopt;
        }
        try {
            return bwClient_.application().getString(layout_client::bw::kAppProgramPath);
        } catch (const automation::AutomationError&) {
            return std::nullopt;
        }
    });
}

void CQuorvaneApp::installFileViewers() {
    // Every file the program shows, the import log among them, opens in the editor of the
    // settings as it stands at the moment of showing.
    fileViewer_ = std::make_unique<shell::EditorFileViewer>([this] { return editor; });
    shell::setFileViewer(fileViewer_.get());
    importLog_ = std::make_unique<libtext::EditorLogHost>(
        [this] { return vdClient_.getProjectDir().value_or(""); });
    libtext::setImportLogHost(importLog_.get());
}

workflows::OutsideToolSettings CQuorvaneApp::outsideToolSettings() const {
    return {unusedPinsNetName, ecoRegisteredParts, ecoRegisteredAttributes, exportVersion()};
}

bool CQuorvaneApp::selectionActionsHasWindow() const {
    return mainWindow_ && mainWindow_->pageHasWindow(Page::SelectionActions);
}

bool CQuorvaneApp::componentPlacementHasWindow() const {
    return mainWindow_ && mainWindow_->pageHasWindow(Page::ComponentPlacement);
}

void CQuorvaneApp::showSchematicSelection(const std::vector<std::string>& lines) {
    if (sheet_) {
        sheet_->selectionActions().showSchematicLines(lines);
    }
}

void CQuorvaneApp::showLayoutSelection(const std::vector<std::string>& lines) {
    if (sheet_) {
        sheet_->selectionActions().showLayoutLines(lines);
    }
}

// What the status line said belongs to the event before: a newer event from either tool
// clears it (a selection passed by this program is no new event).
void CQuorvaneApp::schematicSelectionChanged(int parameter) {
    if (schematicSelectionInProgress_ != 1) {
        shell::SetStatusText("");
    }
    probing::SchematicToLayoutPass(*this, parameter);
}

void CQuorvaneApp::layoutSelectionChanged() {
    if (layoutSelectionInProgress_ != 1) {
        shell::SetStatusText("");
    }
    probing::LayoutToSchematicPass(*this);
}

void CQuorvaneApp::layoutPositionsChanged() {
    shell::SetStatusText("");
    if (sheet_) {
        sheet_->placement().refresh();
    }
}

void CQuorvaneApp::layoutDocumentSaved(const std::string& path) {
    shell::SetStatusText("");
    if (sheet_) {
        sheet_->documents().layout.text = path;
        notifyModelChanged();
    }
}

void CQuorvaneApp::schematicEditorGone() {
    if (vdClient_.connected != 1) {
        return;
    }
    if (sheet_ && mainWindow_) {
        mainWindow_->activatePage(Page::Documents);
        sheet_->documents().onSchematicConnect();
        return;
    }
    // Without a window there is no page to run the command: disconnect as it would.
    vdClient_.disconnect(1);
    vdClient_.connected = 0;
}

void CQuorvaneApp::layoutApplicationGone() {
    if (bwClient_.connected != 1) {
        return;
    }
    if (sheet_ && mainWindow_) {
        mainWindow_->activatePage(Page::Documents);
        sheet_->documents().onLayoutConnect();
        return;
    }
    bwClient_.disconnect();
}

}  // namespace qv::app
