#pragma once
// What the transport's tests run across the bus: the layer's test application (TestServer.h)
// with a few members more that only matter between processes, published by the program
// bus_test_server, and the members a test calls on it.

#include <unistd.h>

#include <chrono>
#include <thread>

#include "automation/TestServer.h"

namespace qv::automation_bus::test {

using namespace qv::automation;
using namespace qv::automation::test;

enum : DispId {
    kLiveChildren = 20,  // get: how many counted children are alive in the server
    kMakeCounted = 21,   // method (text name): a counted child
    kSleep = 22,         // method (integer ms): returns after that long, serving nothing
    kCallBack = 23,      // method (object): the object's kChildName, read by the server
    kPid = 24,           // get: the server's process id
    kEcho = 25,          // method (any): the argument
};

class CountedChild : public Object<Dispatch> {
  public:
    explicit CountedChild(std::string name) : name_(std::move(name)) { ++live(); }
    static int& live() {
        static int count = 0;
        return count;
    }
    Variant invoke(DispId id, InvokeKind kind, const std::vector<Variant>& args) override {
        if (id == kChildName && kind == InvokeKind::PropertyGet) {
            requireArgCount(args, 0);
            return name_;
        }
        throwMemberNotFound(id, kind);
    }

  protected:
    ~CountedChild() override { --live(); }

  private:
    std::string name_;
};

class BusTestApp : public Object<Dispatch, ConnectionPointContainer> {
  public:
    BusTestApp() : inner_(makeObject<TestApp>()) {}

    Variant invoke(DispId id, InvokeKind kind, const std::vector<Variant>& args) override {
        switch (id) {
            case kLiveChildren:
                return CountedChild::live();
            case kMakeCounted:
                requireArgCount(args, 1);
                return Variant(makeObject<CountedChild>(args[0].asString()));
            case kSleep:
                requireArgCount(args, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(args[0].asLong()));
                return {};
            case kCallBack: {
                requireArgCount(args, 1);
                Ptr<Dispatch> object = args[0].asObject();
                return getProperty(object, kChildName);
            }
            case kPid:
                return static_cast<int32_t>(::getpid());
            case kEcho:
                requireArgCount(args, 1);
                return args[0];
            default:
                return inner_->invoke(id, kind, args);
        }
    }
    Ptr<ConnectionPoint> findConnectionPoint(const Guid& iid) override {
        return inner_->findConnectionPoint(iid);
    }

  private:
    Ptr<TestApp> inner_;
};

}  // namespace qv::automation_bus::test
