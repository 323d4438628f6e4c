#pragma once
// A small automation server and event sink for the tests of the layer: an application object
// with a few members, child objects it hands out, and an event interface it fires on.

#include <functional>
#include <string>
#include <vector>

#include "automation/ConnectionPoint.h"
#include "automation/Dispatch.h"
#include "automation/EventSource.h"
#include "automation/Object.h"

namespace qv::automation::test {

inline constexpr Guid kServerClass = guidOf("{6A1C2F40-1B7D-4E21-9C3A-5D0E8F7A1B01}");
inline constexpr Guid kServerEvents = guidOf("{6A1C2F41-1B7D-4E21-9C3A-5D0E8F7A1B01}");
inline constexpr Guid kOtherEvents = guidOf("{6A1C2F42-1B7D-4E21-9C3A-5D0E8F7A1B01}");

// Members of the application object.
enum : DispId {
    kName = 0,     // get: text
    kValue = 1,    // get/put: integer
    kVisible = 2,  // get/put: Boolean
    kAdd = 3,      // method (integer a, integer b): integer a + b
    kChild = 4,    // method (text name): a new child object, or none for an empty name
    kSelect = 5,   // method (integer n): fires kChanged with n, then returns n * 2
    kConcat = 6,   // method (text, integer, Boolean): "text/integer/true|false"
};
// Member of a child object.
enum : DispId { kChildName = 0 };
// Event of kServerEvents.
enum : DispId { kChanged = 100 };

class Child : public Object<Dispatch> {
  public:
    explicit Child(std::string name) : name_(std::move(name)) {}
    Variant invoke(DispId id, InvokeKind kind, const std::vector<Variant>& args) override {
        if (id == kChildName && kind == InvokeKind::PropertyGet) {
            requireArgCount(args, 0);
            return name_;
        }
        throwMemberNotFound(id, kind);
    }

  private:
    std::string name_;
};

class TestApp : public Object<Dispatch, ConnectionPointContainer> {
  public:
    TestApp() { events_.add(kServerEvents); }

    Variant invoke(DispId id, InvokeKind kind, const std::vector<Variant>& args) override {
        ++calls;
        if (gone) {
            throw AutomationError(status::kRpcServerUnavailable);
        }
        switch (kind) {
            case InvokeKind::PropertyGet:
                requireArgCount(args, 0);
                if (id == kName) {
                    return name;
                }
                if (id == kValue) {
                    return value;
                }
                if (id == kVisible) {
                    return visible;
                }
                break;
            case InvokeKind::PropertyPut:
                requireArgCount(args, 1);
                if (id == kValue) {
                    value = args[0].asLong();
                    return {};
                }
                if (id == kVisible) {
                    visible = args[0].asBool();
                    return {};
                }
                break;
            case InvokeKind::Method:
                if (id == kAdd) {
                    requireArgCount(args, 2);
                    return args[0].asLong() + args[1].asLong();
                }
                if (id == kChild) {
                    requireArgCount(args, 1);
                    const std::string& n = args[0].asString();
                    return n.empty() ? Variant(Ptr<Dispatch>()) : Variant(makeObject<Child>(n));
                }
                if (id == kSelect) {
                    requireArgCount(args, 1);
                    int32_t n = args[0].asLong();
                    events_.get(kServerEvents)->fire(kChanged, {n});
                    return n * 2;
                }
                if (id == kConcat) {
                    requireArgCount(args, 3);
                    return args[0].asString() + "/" + std::to_string(args[1].asLong()) + "/" +
                           (args[2].asBool() ? "true" : "false");
                }
                break;
        }
        throwMemberNotFound(id, kind);
    }

    Ptr<ConnectionPoint> findConnectionPoint(const Guid& iid) override { return events_.find(iid); }

    EventSource& events() { return *events_.get(kServerEvents); }

    std::string name = "Test Server";
    int32_t value = 0;
    bool visible = false;
    bool gone = false;  // every call fails as from a peer that has gone away
    int calls = 0;

  private:
    EventSources events_;
};

// A client's event sink: answers for kServerEvents with its dispatch interface and hands each
// event to a handler.
class TestSink : public Object<Dispatch> {
  public:
    Variant invoke(DispId id, InvokeKind kind, const std::vector<Variant>& args) override {
        if (id == kChanged && kind == InvokeKind::Method) {
            received.push_back(args.empty() ? -1 : args[0].asLong());
            if (onChanged) {
                onChanged(received.back());
            }
            return {};
        }
        throwMemberNotFound(id, kind);
    }

    std::vector<int32_t> received;
    std::function<void(int32_t)> onChanged;

  protected:
    void* findInterface(const Guid& iid) override {
        if (iid == kServerEvents) {
            return static_cast<Dispatch*>(this);
        }
        return Object::findInterface(iid);
    }
};

}  // namespace qv::automation::test
