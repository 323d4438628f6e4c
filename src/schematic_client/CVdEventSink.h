#pragma once
// The client's receiver of the schematic editor's events: a selection changed, a document is
// being opened, the editor shuts down, a view was deactivated.

#include <vector>

#include "automation/Dispatch.h"
#include "automation/Object.h"

namespace qv::schematic_client {

class VDClient;

class CVdEventSink : public automation::Object<automation::Dispatch> {
  public:
    explicit CVdEventSink(VDClient& client) : client_(&client) {}

    automation::Variant invoke(automation::DispId dispid, automation::InvokeKind kind,
                               const std::vector<automation::Variant>& args) override;

    // The client goes away before the editor may have dropped its reference to the sink;
    // events that still arrive are then ignored.
    void detachClient() { client_ = nullptr; }

    // 1 from BeforeDocumentOpened until the next DeactivateView.
    int documentOpening = 0;

  protected:
    // The editor's connection point asks for its event interface.
    void* findInterface(const automation::Guid& iid) override;

  private:
    void onSelect(int parameter);
    void onShutdown();
    void onDeactivateView();

    VDClient* client_;
};

}  // namespace qv::schematic_client
