// What the application object does for the clients and the main window: the sheet's
// connection state, the Selection Actions lists and the reactions to the tools' events.

#include "app/CQuorvaneApp.h"
#include "app/SheetModel.h"
#include "platform/Assert.h"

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

bool CQuorvaneApp::selectionActionsHasWindow() const {
    return mainWindow_ && mainWindow_->pageHasWindow(Page::SelectionActions);
}

void CQuorvaneApp::showSchematicSelection(const std::vector<std::string>& lines) {
    if (sheet_) {
        sheet_->selectionActions().showSchematicLines(lines);
    }
}

void CQuorvaneApp::schematicSelectionChanged(int /*parameter*/) {
    // The schematic side of the pass; passing the selection on needs the layout client.
    crossprobe::SelectionList list;
    vdClient_.getSelection(list);
    vdClient_.showSelection(list);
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

}  // namespace qv::app
