#pragma once
// This process's connection to the session bus, and everything that crosses it: objects of this
// process exported under object paths and counted per client, references to objects of other
// processes (RemoteObject), the call that waits for its reply while it keeps serving, and the
// published application of a server. docs/automation-bus.md describes what goes over the wire.
//
// One thread, as a single-threaded apartment: every incoming call and event is served on the
// thread that owns the connection, either from the program's loop (dispatchPending, runFor)
// or from inside a call of ours that waits for its reply. sd-bus only queues what arrives;
// it is served from one place (serveQueued), never from inside sd-bus's own processing.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "automation/Dispatch.h"
#include "automation/Guid.h"
#include "automation/Ptr.h"
#include "automation/Variant.h"

#include <systemd/sd-bus.h>

namespace qv::automation_bus {

class RemoteObject;

// An owned reference to an sd-bus message.
class Message {
  public:
    Message() = default;
    explicit Message(sd_bus_message* adopted) : m_(adopted) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    Message(Message&& other) noexcept : m_(std::exchange(other.m_, nullptr)) {}
    Message& operator=(Message&& other) noexcept;
    ~Message();
    sd_bus_message* get() const { return m_; }
    explicit operator bool() const { return m_ != nullptr; }

  private:
    sd_bus_message* m_ = nullptr;
};

// A read-only property of the published application that a bus client reads with
// org.freedesktop.DBus.Properties.Get: the value of a property get of `dispid`.
struct PublishedProperty {
    std::string name;
    automation::DispId dispid;
    char type;  // 's', 'i' or 'b'
};

class Bus {
  public:
    // The process's connection to the session bus, made on first use and kept until the
    // process ends. Null, with the reason in `error`, when there is no session bus.
    static Bus* session(std::string* error = nullptr);

    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    const std::string& uniqueName() const { return uniqueName_; }

    // How long a call waits for its reply before its server is taken for hung (and reported
    // as gone). $QUORVANE_BUS_TIMEOUT_MS sets the start value.
    std::chrono::milliseconds callTimeout() const { return callTimeout_; }
    void setCallTimeout(std::chrono::milliseconds timeout) { callTimeout_ = timeout; }

    // For a program's main loop: the descriptor to watch for reading, and the wait after which
    // dispatchPending must run even when nothing arrived (-1: none).
    int fd() const;
    bool wantsWrite() const;
    int pendingTimeoutMs() const;
    // False once the connection to the bus is lost (the bus ended): a server then ends too.
    bool connected() const;
    // Serves everything that has arrived, without blocking.
    void dispatchPending();
    // Waits up to `limit` for something to arrive and serves it: the loop of a program
    // without a window.
    void runFor(std::chrono::milliseconds limit);

    // -- Server side.
    // Exports `object` as the application of class `clsid`, on kRootPath, with its properties
    // on `toolInterface`, and takes the class's bus name. False, with the reason, when the name
    // is taken by another process or cannot be had.
    bool publish(const automation::Guid& clsid, automation::Ptr<automation::Unknown> object,
                 const std::string& toolInterface, std::vector<PublishedProperty> properties,
                 std::string* error);
    // Gives the bus name back and forgets the application (clients holding references see it
    // go away).
    void withdraw();

    // The references each client holds on this process's objects, summed over the objects,
    // by unique bus name.
    std::map<std::string, uint32_t> referencesByClient() const;
    size_t exportedCount() const { return exports_.size(); }

    // -- Client side (RemoteObject and the resolver use these).
    // Calls `member` of kInterface on `path` of `destination`; `fill` appends the arguments.
    // Waits for the reply, serving incoming calls meanwhile; raises AutomationError with the
    // server's status, or status::kRpcServerUnavailable when the server has gone or does
    // not answer within callTimeout().
    Message call(const std::string& destination, const std::string& path, const char* member,
                 const std::function<void(sd_bus_message*)>& fill, const char* interface = nullptr);
    // The same without waiting for any reply (releases).
    void send(const std::string& destination, const std::string& path, const char* member,
              const std::function<void(sd_bus_message*)>& fill);
    // Whether a unique name is still on the bus, as far as this process has heard.
    bool peerGone(const std::string& uniqueName) const { return gonePeers_.count(uniqueName) != 0; }
    // Runs when a process this one talks to leaves the bus (its unique name).
    std::function<void(const std::string&)> onPeerGone;

    // Values on the wire, for `peer` (the process at the other end).
    void appendVariant(sd_bus_message* m, const automation::Variant& value,
                       const std::string& peer);
    automation::Variant readVariant(sd_bus_message* m, const std::string& peer);
    void appendObject(sd_bus_message* m, const automation::Ptr<automation::Unknown>& object,
                      const std::string& peer);
    automation::Ptr<automation::Unknown> readObject(sd_bus_message* m, const std::string& peer);

    // A reference to `path` of `owner` that the owner has counted for this process once more.
    automation::Ptr<automation::Unknown> adoptReference(const std::string& owner,
                                                        const std::string& path);

    // What sd-bus calls for every incoming call and watched signal: it only queues them.
    static int onQueued(sd_bus_message* m, void* userdata, sd_bus_error* error);

    // A RemoteObject leaves the table of references when it is destroyed.
    void forgetProxy(const std::string& owner, const std::string& path);

  private:
    explicit Bus(sd_bus* bus);

    struct Exported {
        automation::Ptr<automation::Unknown> object;
        std::map<std::string, uint32_t> refs;  // by client unique name
        bool pinned = false;                   // the published application
    };

    static int findExported(sd_bus* bus, const char* path, const char* interface, void* userdata,
                            void** found, sd_bus_error* error);
    static int enumerateExported(sd_bus* bus, const char* prefix, void* userdata, char*** nodes,
                                 sd_bus_error* error);
    static int getProperty(sd_bus* bus, const char* path, const char* interface,
                           const char* property, sd_bus_message* reply, void* userdata,
                           sd_bus_error* error);

    void serveQueued();
    void serve(sd_bus_message* m);
    void serveCall(sd_bus_message* m);
    void peerLeft(const std::string& name);
    void emitEvent(const automation::Guid& iid, automation::DispId dispid,
                   const std::vector<automation::Variant>& args);
    Exported* exportedAt(const std::string& path);
    std::string exportPath(const automation::Ptr<automation::Unknown>& object);
    void dropUnreferenced(const std::string& path);

    sd_bus* bus_;
    std::string uniqueName_;
    std::chrono::milliseconds callTimeout_{60000};
    std::deque<Message> queue_;
    bool serving_ = false;
    std::map<std::string, Exported> exports_;
    std::map<automation::Unknown*, std::string> pathOf_;
    uint64_t nextObject_ = 1;
    std::map<std::pair<std::string, std::string>, RemoteObject*> proxies_;
    std::set<std::string> gonePeers_;

    // The published application.
    std::string busName_;
    std::string toolInterface_;
    automation::Guid clsid_;
    std::vector<PublishedProperty> properties_;
    std::vector<sd_bus_vtable> toolVtable_;
    sd_bus_slot* toolSlot_ = nullptr;
    sd_bus_slot* rootSlot_ = nullptr;
};

}  // namespace qv::automation_bus
