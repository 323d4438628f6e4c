/*
 * Turns the layout application's automation events into calls on the LayoutHost. invoke picks the
 * reaction by event id and runs it through handle, so an automation error ends the reaction there;
 * for a save, onSave first reads the document's path back from the application and keeps it in the
 * client. findInterface lets the one object answer for the application's and the document's event
 * interfaces. After the client is detached, a method event returns an empty variant and does
 * nothing.
 */
#include "layout_client/CLayoutEventSink.h"

#include <utility>

#include "automation/AutomationError.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/BoardwrightTable.h"
#include "layout_client/LayoutHost.h"
#include "shell/CommandFailure.h"

namespace qv::layout_client {
namespace {

// An automation call that fails inside a handler ends the handler and is shown, as a failure
// that escapes a command is; the application that fired the event hears nothing of it.
template <class Handler>
void handle(Handler&& handler) {
    shell::RunHandler<automation::AutomationError>(std::forward<Handler>(handler));
}

}  // namespace

automation::Variant CLayoutEventSink::invoke(automation::DispId dispid, automation::InvokeKind kind,
                                             const std::vector<automation::Variant>& args) {
    // Stands before the client check, so a property access is refused even after the client has
    // gone.
    if (kind != automation::InvokeKind::Method) {
        automation::throwMemberNotFound(dispid, kind);
    }
    if (!client_) {
        return {};
    }
    LayoutHost& host = client_->host();
    switch (dispid) {
        case bw::kEvQuit:
        case bw::kEvOpenDocument:
            handle([&] { host.layoutApplicationGone(); });
            return {};
        case bw::kEvSave:
            handle([this] { onSave(); });
            return {};
        case bw::kEvSelectionChange:
            // A selection the program made itself must not come back as a new layout-to-schematic
            // pass.
            if (host.schematicConnected() && host.layoutSelectionInProgress() == 0) {
                handle([&] { host.layoutSelectionChanged(); });
            }
            return {};
        case bw::kEvPositionsChange:
            if (host.componentPlacementHasWindow() && host.schematicConnected() &&
                host.placementSelectionInProgress() == 0) {
                handle([&] { host.layoutPositionsChanged(); });
            }
            return {};
        default:
            (void)args;
            automation::throwMemberNotFound(dispid, kind);
    }
}

void* CLayoutEventSink::findInterface(const automation::Guid& iid) {
    if (iid == bw::kApplicationEventsIid || iid == bw::kDocumentEventsIid) {
        return static_cast<automation::Dispatch*>(this);
    }
    return Object::findInterface(iid);
}

void CLayoutEventSink::onSave() {
    automation::Ptr<automation::Dispatch> document =
        client_->application().getObject(bw::kAppActiveDocument);
    // With no active document there is no path to read: pcbPath keeps its old value and the host
    // is not told.
    if (document) {
        client_->pcbPath = automation::getProperty(document, bw::kDocPath).asString();
        client_->host().layoutDocumentSaved(client_->pcbPath);
    }
}

}  // namespace qv::layout_client
