/*
 * Holds one raw reference to a server object and passes calls through to it. create obtains an
 * object from the class registry and hands its dispatch interface to attach; invoke and put then
 * call through that pointer until detach or release empties the driver.
 */
#include "automation/DispatchDriver.h"

#include "automation/ClassRegistry.h"
#include "automation/Runtime.h"

namespace qv::automation {

DispatchDriver::~DispatchDriver() {
    if (dispatch_ && autoRelease_) {
        dispatch_->release();
    }
}

void DispatchDriver::attach(Dispatch* dispatch, bool autoRelease) {
    if (dispatch_ && autoRelease_ && dispatch_ != dispatch) {
        dispatch_->release();
    }
    dispatch_ = dispatch;
    autoRelease_ = autoRelease;
}

Dispatch* DispatchDriver::detach() {
    return std::exchange(dispatch_, nullptr);
}

void DispatchDriver::release() {
    // The field is cleared before the call, so neither a nested release nor the destructor can
    // release the same reference twice.
    if (Dispatch* d = std::exchange(dispatch_, nullptr)) {
        d->release();
    }
}

bool DispatchDriver::create(const Guid& clsid, std::optional<AutomationError>* error,
                            const ClassRegistry* registry) {
    if (!registry) {
        registry = &classRegistry();
    }
    try {
        Ptr<Unknown> object = registry->createInstance(clsid);
        Ptr<Dispatch> dispatch = object.query<Dispatch>();
        if (!dispatch) {
            throw AutomationError(status::kNoInterface);
        }
        // detach passes the queried reference on without releasing it, while the one in object
        // ends with this scope. Nothing is attached before this point, so a failure leaves the
        // driver holding what it held.
        attach(dispatch.detach(), true);
        return true;
    } catch (const AutomationError& e) {
        if (error) {
            error->emplace(e);
        }
        return false;
    }
}

Variant DispatchDriver::invoke(DispId dispid, InvokeKind kind, std::vector<Variant> args) const {
    if (!dispatch_) {
        throw AutomationError(status::kPointer, "No automation object is attached.");
    }
    return dispatch_->invoke(dispid, kind, args);
}

void DispatchDriver::put(DispId dispid, Variant value) const {
    invoke(dispid, InvokeKind::PropertyPut, {std::move(value)});
}

Variant invokeObject(const Ptr<Dispatch>& object, DispId dispid, InvokeKind kind,
                     std::vector<Variant> args) {
    if (!object) {
        throw AutomationError(status::kPointer, "No automation object to call.");
    }
    return object->invoke(dispid, kind, args);
}

}  // namespace qv::automation
