#include "automation_bus/RemoteObject.h"

#include "automation_bus/Bus.h"

namespace qv::automation_bus {

using automation::AutomationError;
using automation::Guid;
using automation::Ptr;
using automation::Variant;
namespace status = automation::status;

RemoteObject::RemoteObject(Bus& bus, std::string owner, std::string path)
    : bus_(bus), owner_(std::move(owner)), path_(std::move(path)) {}

// Construction counts as one reference and absorb adds the others: built once and absorbed twice,
// the owner is sent 3.
RemoteObject::~RemoteObject() {
    bus_.forgetProxy(owner_, path_);
    if (!bus_.peerGone(owner_)) {
        // Not waited for: a reference is let go wherever the last Ptr dies, a destructor
        // among them, and the owner needs no answer to count it down.
        uint32_t refs = ownerRefs_;
        // The count is captured by value, so the callback does not depend on this dying object.
        bus_.send(owner_, path_, "Release",
                  [refs](sd_bus_message* m) { sd_bus_message_append(m, "u", refs); });
    }
}

Variant RemoteObject::invoke(automation::DispId dispid, automation::InvokeKind kind,
                             const std::vector<Variant>& args) {
    // The caller's reference keeps this alive across the wait, in which anything may happen.
    Ptr<RemoteObject> self(this);
    Message reply = bus_.call(owner_, path_, "Invoke", [&](sd_bus_message* m) {
        sd_bus_message_append(m, "ii", dispid, static_cast<int32_t>(kind));
        // Opened even without arguments, so the body is always "iiav"; two arguments give an array
        // of two variants.
        sd_bus_message_open_container(m, 'a', "v");
        for (const Variant& arg : args) {
            bus_.appendVariant(m, arg, owner_);
        }
        sd_bus_message_close_container(m);
    });
    return bus_.readVariant(reply.get(), owner_);
}

Ptr<automation::ConnectionPoint> RemoteObject::findConnectionPoint(const Guid& eventIid) {
    Ptr<RemoteObject> self(this);
    std::string iid = eventIid.toString();
    Message reply = bus_.call(owner_, path_, "FindConnectionPoint", [&](sd_bus_message* m) {
        sd_bus_message_append(m, "s", iid.c_str());
    });
    // Only a variant holding a string and object path pair is accepted; readObject then starts at
    // that pair.
    if (sd_bus_message_enter_container(reply.get(), 'v', "(so)") < 0) {
        throw AutomationError(status::kTypeMismatch, "A connection point was expected.");
    }
    Ptr<automation::Unknown> point = bus_.readObject(reply.get(), owner_);
    return point.query<automation::ConnectionPoint>();
}

Guid RemoteObject::interfaceId() const {
    Message reply = bus_.call(owner_, path_, "InterfaceId", [](sd_bus_message*) {});
    // Points into the message, so it is valid only while reply lives.
    const char* text = nullptr;
    if (sd_bus_message_read(reply.get(), "s", &text) < 0 || !text) {
        throw AutomationError(status::kTypeMismatch, "The interface id could not be read.");
    }
    // Text that is no Guid yields a default Guid, whereas an unreadable reply throws.
    return Guid::parse(text).value_or(Guid{});
}

uint32_t RemoteObject::advise(automation::Unknown* sink) {
    Ptr<RemoteObject> self(this);
    // Keeps the sink alive during the wait too.
    Ptr<automation::Unknown> held(sink);
    Message reply = bus_.call(owner_, path_, "Advise",
                              [&](sd_bus_message* m) { bus_.appendObject(m, held, owner_); });
    uint32_t cookie = 0;
    sd_bus_message_read(reply.get(), "u", &cookie);
    return cookie;
}

bool RemoteObject::unadvise(uint32_t cookie) {
    Ptr<RemoteObject> self(this);
    Message reply = bus_.call(owner_, path_, "Unadvise",
                              [&](sd_bus_message* m) { sd_bus_message_append(m, "u", cookie); });
    // sd-bus stores a "b" as an int; a bool here would be overrun.
    int done = 0;
    sd_bus_message_read(reply.get(), "b", &done);
    return done != 0;
}

void* RemoteObject::findInterface(const Guid& iid) {
    if (iid == RemoteObject::iid) {
        return this;
    }
    // Every proxy has these two, so no bus call is spent on them.
    if (iid == automation::Unknown::iid || iid == automation::Dispatch::iid) {
        return Object::findInterface(iid);
    }
    auto known = answers_.find(iid);
    if (known == answers_.end()) {
        bool has = false;
        try {
            std::string text = iid.toString();
            Message reply = bus_.call(owner_, path_, "QueryInterface", [&](sd_bus_message* m) {
                sd_bus_message_append(m, "s", text.c_str());
            });
            int answer = 0;
            has = sd_bus_message_read(reply.get(), "b", &answer) >= 0 && answer != 0;
        } catch (const AutomationError&) {
            // An owner that cannot answer has no such interface as far as we can tell.
            return nullptr;
        }
        // A failed call has returned above and is asked again next time, but an unreadable reply
        // is kept as a no. If a nested query stored an answer during the wait, emplace keeps that
        // one.
        known = answers_.emplace(iid, has).first;
    }
    if (!known->second) {
        return nullptr;
    }
    // Each of these bases has its own subobject, so the pointer must come from Object; the
    // Dispatch pointer below would call through the wrong method table.
    if (iid == automation::ConnectionPointContainer::iid ||
        iid == automation::ConnectionPoint::iid) {
        return Object::findInterface(iid);
    }
    // Any other interface the owner has is an event or dispatch interface: it is called
    // through Invoke like the object itself.
    return static_cast<automation::Dispatch*>(this);
}

}  // namespace qv::automation_bus
