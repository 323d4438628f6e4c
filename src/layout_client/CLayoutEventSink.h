#pragma once
// The client's receiver of the layout application's events: from the application (another
// design opened, the application quits) and from the active document (saved, selection
// changed, components moved). It answers for both event interfaces.

#include <vector>

#include "automation/Dispatch.h"
#include "automation/Object.h"

namespace qv::layout_client {

class BWRTClient;

class CLayoutEventSink : public automation::Object<automation::Dispatch> {
  public:
    explicit CLayoutEventSink(BWRTClient& client) : client_(&client) {}

    automation::Variant invoke(automation::DispId dispid, automation::InvokeKind kind,
                               const std::vector<automation::Variant>& args) override;

    // The client goes away; events that still arrive are ignored.
    void detachClient() { client_ = nullptr; }

  protected:
    void* findInterface(const automation::Guid& iid) override;

  private:
    void onSave();

    BWRTClient* client_;
};

}  // namespace qv::layout_client
