#pragma once
// The client's handle on one server object: holds one reference, calls members with typed
// arguments and hands back typed results.
//
// Ownership: `attach` takes over a reference the caller holds. With automatic release the
// driver releases it when it is destroyed or attached to something else; without, the owner
// must end it: `release` releases it now, `detach` hands it back unreleased.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "automation/Dispatch.h"
#include "automation/Guid.h"

namespace qv::automation {

class ClassRegistry;

class DispatchDriver {
  public:
    DispatchDriver() = default;
    DispatchDriver(const DispatchDriver&) = delete;
    DispatchDriver& operator=(const DispatchDriver&) = delete;
    ~DispatchDriver();

    void attach(Dispatch* dispatch, bool autoRelease);
    Dispatch* detach();
    // Releases the reference held, whatever the automatic-release choice; the driver is then
    // empty.
    void release();

    // Starts a server of `clsid` through the class registry (the process-wide one when none is
    // given) and holds its dispatch interface with automatic release. On failure the driver
    // stays empty, the error goes to `error` when given, and nothing is shown.
    bool create(const Guid& clsid, std::optional<AutomationError>* error = nullptr,
                const ClassRegistry* registry = nullptr);

    Dispatch* dispatch() const { return dispatch_; }
    bool attached() const { return dispatch_ != nullptr; }
    bool autoRelease() const { return autoRelease_; }

    // Calls into the object; an empty driver raises AutomationError (status::kPointer).
    Variant invoke(DispId dispid, InvokeKind kind, std::vector<Variant> args) const;

    template <class... Args>
    Variant get(DispId dispid, Args&&... args) const {
        return invoke(dispid, InvokeKind::PropertyGet, {Variant(std::forward<Args>(args))...});
    }
    template <class... Args>
    Variant call(DispId dispid, Args&&... args) const {
        return invoke(dispid, InvokeKind::Method, {Variant(std::forward<Args>(args))...});
    }
    void put(DispId dispid, Variant value) const;

    // Typed property reads; a result of another type raises a type mismatch.
    int32_t getLong(DispId dispid) const { return get(dispid).asLong(); }
    bool getBool(DispId dispid) const { return get(dispid).asBool(); }
    std::string getString(DispId dispid) const { return get(dispid).asString(); }
    Ptr<Dispatch> getObject(DispId dispid) const { return get(dispid).asObject(); }

  private:
    Dispatch* dispatch_ = nullptr;
    bool autoRelease_ = true;
};

// The same calls on an object held as a Ptr (a document, a collection, an item): no driver
// needed for a reference that a Ptr already owns. A null object raises AutomationError
// (status::kPointer) rather than being called through.
Variant invokeObject(const Ptr<Dispatch>& object, DispId dispid, InvokeKind kind,
                     std::vector<Variant> args);

template <class... Args>
Variant getProperty(const Ptr<Dispatch>& object, DispId dispid, Args&&... args) {
    return invokeObject(object, dispid, InvokeKind::PropertyGet,
                        {Variant(std::forward<Args>(args))...});
}
template <class... Args>
Variant callMethod(const Ptr<Dispatch>& object, DispId dispid, Args&&... args) {
    return invokeObject(object, dispid, InvokeKind::Method, {Variant(std::forward<Args>(args))...});
}
inline void putProperty(const Ptr<Dispatch>& object, DispId dispid, Variant value) {
    invokeObject(object, dispid, InvokeKind::PropertyPut, {std::move(value)});
}

}  // namespace qv::automation
