#include "schematic_client/CVdEventSink.h"

#include <utility>

#include "automation/AutomationError.h"
#include "schematic_client/SchematicHost.h"
#include "schematic_client/VDClient.h"
#include "schematic_client/ViewDrawTable.h"
#include "shell/CommandFailure.h"

namespace qv::schematic_client {
namespace {

// An automation call that fails inside a handler ends the handler and is shown, as a failure
// that escapes a command is; the editor that fired the event hears nothing of it.
template <class Handler>
void handle(Handler&& handler) {
    shell::RunHandler<automation::AutomationError>(std::forward<Handler>(handler));
}

}  // namespace

using automation::Variant;

automation::Variant CVdEventSink::invoke(automation::DispId dispid, automation::InvokeKind kind,
                                         const std::vector<Variant>& args) {
    if (kind != automation::InvokeKind::Method) {
        automation::throwMemberNotFound(dispid, kind);
    }
    switch (dispid) {
        case vd::kEvSelect:
            automation::requireArgCount(args, 2);
            handle([&] { onSelect(args[0].asLong()); });
            return {};
        case vd::kEvBeforeDocumentOpened:
            automation::requireArgCount(args, 3);
            documentOpening = 1;
            return {};
        case vd::kEvAfterDocumentOpened:
            automation::requireArgCount(args, 3);
            return {};
        case vd::kEvDocumentSave:
            return {};
        case vd::kEvShutdown:
            handle([this] { onShutdown(); });
            return {};
        case vd::kEvDeactivateView:
            handle([this] { onDeactivateView(); });
            return {};
        default:
            automation::throwMemberNotFound(dispid, kind);
    }
}

void* CVdEventSink::findInterface(const automation::Guid& iid) {
    if (iid == vd::kEventsIid) {
        return static_cast<automation::Dispatch*>(this);
    }
    return Object::findInterface(iid);
}

void CVdEventSink::onSelect(int parameter) {
    // A selection the program makes itself, and a cleared one (parameter 2), pass nothing on.
    if (!client_ || client_->host().schematicSelectionInProgress() != 0 || parameter == 2) {
        return;
    }
    client_->host().schematicSelectionChanged(parameter);
}

void CVdEventSink::onShutdown() {
    if (client_) {
        client_->host().schematicEditorGone();
    }
}

void CVdEventSink::onDeactivateView() {
    if (!client_) {
        return;
    }
    // Opening a document deactivates the view of the one before: that is no reason to let go.
    if (documentOpening == 1) {
        documentOpening = 0;
        return;
    }
    automation::Ptr<automation::Dispatch> documents =
        client_->application().getObject(vd::kAppDocuments);
    if (documents && automation::getProperty(documents, vd::kDocsCount).asLong() == 0) {
        onShutdown();
    }
}

}  // namespace qv::schematic_client
