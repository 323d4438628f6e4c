// What the application object does for the clients, cross-probing and the main window: the
// sheet's connection state, the pages' lists and the reactions to the tools' events.

#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "layout_client/BoardwrightTable.h"
#include "platform/Assert.h"
#include "probing/SelectionPassing.h"
#include "shell/LayoutConfiguration.h"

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

void CQuorvaneApp::installImportLog() {
    importLog_ = std::make_unique<libtext::EditorLogHost>(
        [this] { return vdClient_.getProjectDir().value_or(""); }, [this] { return editor; });
    libtext::setImportLogHost(importLog_.get());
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

void CQuorvaneApp::schematicSelectionChanged(int parameter) {
    probing::SchematicToLayoutPass(*this, parameter);
}

void CQuorvaneApp::layoutSelectionChanged() {
    probing::LayoutToSchematicPass(*this);
}

void CQuorvaneApp::layoutPositionsChanged() {
    if (sheet_) {
        sheet_->placement().refresh();
    }
}

void CQuorvaneApp::layoutDocumentSaved(const std::string& path) {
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
