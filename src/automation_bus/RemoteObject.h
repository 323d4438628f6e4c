#pragma once
// A reference to an object of another process: the owner's unique bus name and the object's
// path. It stands for the object in this process as a Dispatch (calls become Invoke), and as a
// connection point container or a connection point when the object is one. It holds the
// references the owner counted for this process and gives them all back, in one Release,
// when the last reference here goes.

#include <map>
#include <string>

#include "automation/ConnectionPoint.h"
#include "automation/Dispatch.h"
#include "automation/Object.h"

namespace qv::automation_bus {

class Bus;

class RemoteObject
    : public automation::Object<automation::Dispatch, automation::ConnectionPointContainer,
                                automation::ConnectionPoint> {
  public:
    // Asked for with queryInterface: the RemoteObject itself, so that it can be sent back
    // as the reference it is.
    static constexpr automation::Guid iid =
        automation::guidOf("{6D1E3C52-0A4B-4E7F-9C21-5B8A0F3D7E14}");

    RemoteObject(Bus& bus, std::string owner, std::string path);

    const std::string& owner() const { return owner_; }
    const std::string& path() const { return path_; }
    // One more reference of the owner's handed to this process.
    void absorb() { ++ownerRefs_; }
    uint32_t ownerRefs() const { return ownerRefs_; }

    automation::Variant invoke(automation::DispId dispid, automation::InvokeKind kind,
                               const std::vector<automation::Variant>& args) override;
    automation::Ptr<automation::ConnectionPoint> findConnectionPoint(
        const automation::Guid& eventIid) override;
    automation::Guid interfaceId() const override;
    uint32_t advise(automation::Unknown* sink) override;
    bool unadvise(uint32_t cookie) override;

  protected:
    ~RemoteObject() override;
    void* findInterface(const automation::Guid& iid) override;

  private:
    Bus& bus_;
    std::string owner_;
    std::string path_;
    uint32_t ownerRefs_ = 1;
    std::map<automation::Guid, bool> answers_;  // the owner's answers to queryInterface
};

}  // namespace qv::automation_bus
