/*
 * Makes monikers that carry a fixed display name, handed out only through the Moniker interface,
 * and builds the name that ties an active object to its class id.
 */
#include "automation/Moniker.h"

namespace qv::automation {
namespace {

class NamedMoniker : public Object<Moniker> {
  public:
    explicit NamedMoniker(std::string name) : name_(std::move(name)) {}
    std::string displayName() const override { return name_; }

  private:
    std::string name_;
};

}  // namespace

Ptr<Moniker> makeMoniker(std::string displayName) {
    return makeObject<NamedMoniker>(std::move(displayName));
}

std::string activeObjectName(const Guid& clsid) {
    return "!" + clsid.toString();
}

}  // namespace qv::automation
