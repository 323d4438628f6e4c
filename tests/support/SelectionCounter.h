#pragma once
// An event sink that counts the layout document's SelectionChange events, wherever the document
// lives (in this process or another).

#include "automation/Object.h"
#include "boardwright/BoardwrightIds.h"

namespace qv::test {

class SelectionCounter : public automation::Object<automation::Dispatch> {
  public:
    automation::Variant invoke(automation::DispId id, automation::InvokeKind,
                               const std::vector<automation::Variant>&) override {
        if (id == boardwright::event::kSelectionChange) {
            ++changes;
        }
        return {};
    }
    int changes = 0;

  protected:
    void* findInterface(const automation::Guid& iid) override {
        return iid == boardwright::kDocumentEventsIid ? static_cast<automation::Dispatch*>(this)
                                                      : Object::findInterface(iid);
    }
};

}  // namespace qv::test
