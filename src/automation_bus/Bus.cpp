/*
 * Carries automation objects and calls between processes over the D-Bus session bus. Incoming
 * calls and name changes are only queued while sd-bus is processing, then served from
 * dispatchPending() or from the waiting loop in call(). An object handed to a peer sits in
 * exports_ under a path, with a count for each peer, and an object received becomes a proxy in
 * proxies_. publish() adds one pinned object under a well-known name and withdraw() takes it back.
 * Because call() serves others while it waits, these tables may change during an outgoing call.
 */
#include "automation_bus/Bus.h"

#include <poll.h>
#include <time.h>

#include <cstdlib>
#include <cstring>

#include "automation/ConnectionPoint.h"
#include "automation/EventSource.h"
#include "automation_bus/BusNames.h"
#include "automation_bus/RemoteObject.h"

namespace qv::automation_bus {

using automation::AutomationError;
using automation::Dispatch;
using automation::Guid;
using automation::Ptr;
using automation::Unknown;
using automation::Variant;
namespace status = automation::status;

// A Message owns one sd-bus reference. The old one is dropped before the other's is taken over,
// and the other is left null so that its destructor does nothing. Without the self check,
// assigning a message to itself would drop the reference it still needs.
Message& Message::operator=(Message&& other) noexcept {
    if (this != &other) {
        if (m_) {
            sd_bus_message_unref(m_);
        }
        m_ = std::exchange(other.m_, nullptr);
    }
    return *this;
}

Message::~Message() {
    if (m_) {
        sd_bus_message_unref(m_);
    }
}

namespace {

const char* kDbusName = "org.freedesktop.DBus";
const char* kDbusPath = "/org/freedesktop/DBus";

// Ends a call with the server-unavailable status. The detail follows the status text in brackets,
// and an empty detail leaves the brackets out too.
[[noreturn]] void gone(const std::string& detail) {
    throw AutomationError(status::kRpcServerUnavailable,
                          automation::statusText(status::kRpcServerUnavailable) +
                              (detail.empty() ? "" : " (" + detail + ")"));
}

// D-Bus texts are UTF-8: a description with other bytes has them shown as '?'.
std::string validText(const std::string& text) {
    // Goes one character at a time: the lead byte gives the length, and the bytes after it must
    // have the form 10xxxxxx. The letters c, a, f followed by the single byte 0xE9 come out as
    // caf?, because 0xE9 announces three bytes and only one is left.
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte decide: 0xC3 shifted right by 5 is 6, so two bytes. A
        // stray continuation byte such as 0x80 fits no case and gets 0.
        size_t length = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        // The bound is tested before the loop reads ahead. A zero byte is refused as well, since a
        // D-Bus string cannot contain one.
        bool ok = length > 0 && i + length <= text.size() && c != 0;
        for (size_t k = 1; ok && k < length; ++k) {
            ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        if (ok) {
            out.append(text, i, length);
            i += length;
        } else {
            // Just the one bad byte is skipped, so a good character right after it is kept.
            out += '?';
            ++i;
        }
    }
    return out;
}

// validText leaves good text alone and maps a real question mark to itself, so coming back
// unchanged is the test. Text with a zero byte fails it.
bool isValidUtf8(const std::string& text) {
    return validText(text) == text;
}

// sd-bus reports failure as a negative errno, so the sign is turned for strerror. Zero and
// positive results pass.
void check(int r, const char* what) {
    if (r < 0) {
        throw AutomationError(status::kFail, std::string("Bus message could not be made (") + what +
                                                 "): " + std::strerror(-r) + ".");
    }
}

// Microseconds on the monotonic clock, the one sd_bus_get_timeout counts in, so the two can be
// compared directly.
uint64_t nowUsec() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The status a failed reply stands for.
AutomationError errorOf(const sd_bus_error* error) {
    // An error name that stands for a status keeps that status and the server's own text. The
    // standard D-Bus errors are looked at only after that, and whatever is left counts as a lost
    // server.
    std::string name = error->name ? error->name : "";
    std::string message = error->message ? error->message : "";
    if (std::optional<int32_t> scode = statusOfErrorName(name)) {
        return AutomationError(*scode, message);
    }
    if (name == SD_BUS_ERROR_INVALID_ARGS) {
        return AutomationError(status::kInvalidArgument, message);
    }
    if (name == SD_BUS_ERROR_UNKNOWN_METHOD || name == SD_BUS_ERROR_UNKNOWN_INTERFACE) {
        return AutomationError(status::kMemberNotFound, message);
    }
    // No reply, no such name or object, a timeout, a lost connection: the server is gone (or
    // hung, which a client can tell apart no better).
    return AutomationError(status::kRpcServerUnavailable,
                           automation::statusText(status::kRpcServerUnavailable) + " (" +
                               (message.empty() ? name : message) + ")");
}

// What peers may call. sd-bus compares a call's signature with the one given here before it runs
// the handler, so a change here must be matched by the reads in serveCall. The methods share
// onQueued, and serveCall tells them apart by member name.
const sd_bus_vtable kObjectVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD_WITH_NAMES("Invoke", "iiav",
                             SD_BUS_PARAM(dispid) SD_BUS_PARAM(kind) SD_BUS_PARAM(args), "v",
                             SD_BUS_PARAM(result), &Bus::onQueued, 0),
    SD_BUS_METHOD("AddRef", "", "", &Bus::onQueued, 0),
    SD_BUS_METHOD_WITH_NAMES("Release", "u", SD_BUS_PARAM(count), "", , &Bus::onQueued, 0),
    SD_BUS_METHOD_WITH_NAMES("QueryInterface", "s", SD_BUS_PARAM(iid), "b", SD_BUS_PARAM(supported),
                             &Bus::onQueued, 0),
    SD_BUS_METHOD_WITH_NAMES("FindConnectionPoint", "s", SD_BUS_PARAM(iid), "v",
                             SD_BUS_PARAM(point), &Bus::onQueued, 0),
    SD_BUS_METHOD_WITH_NAMES("InterfaceId", "", , "s", SD_BUS_PARAM(iid), &Bus::onQueued, 0),
    SD_BUS_METHOD_WITH_NAMES("Advise", "(so)", SD_BUS_PARAM(sink), "u", SD_BUS_PARAM(cookie),
                             &Bus::onQueued, 0),
    SD_BUS_METHOD_WITH_NAMES("Unadvise", "u", SD_BUS_PARAM(cookie), "b", SD_BUS_PARAM(done),
                             &Bus::onQueued, 0),
    SD_BUS_METHOD_WITH_NAMES("References", "", , "a{su}", SD_BUS_PARAM(counts), &Bus::onQueued, 0),
    SD_BUS_SIGNAL_WITH_NAMES("Event", "siav",
                             SD_BUS_PARAM(iid) SD_BUS_PARAM(dispid) SD_BUS_PARAM(args), 0),
    SD_BUS_VTABLE_END};

}  // namespace

// Opens the connection on first use and returns the same one afterwards. A failed attempt is not
// remembered, so a later call tries again. The reason goes to error when the caller gave one.
Bus* Bus::session(std::string* error) {
    // Kept for the process's life: references to remote objects may be let go as late as
    // static destruction, and they need the connection to say so.
    static Bus* instance = nullptr;
    if (instance) {
        return instance;
    }
    sd_bus* bus = nullptr;
    int r = sd_bus_open_user(&bus);
    if (r < 0) {
        if (error) {
            *error = std::string("cannot connect to the session bus: ") + std::strerror(-r);
        }
        return nullptr;
    }
    instance = new Bus(bus);
    return instance;
}

Bus::Bus(sd_bus* bus) : bus_(bus) {
    // The unique name, such as :1.42, marks references as ours: appendObject sends it as the owner
    // and readObject compares with it.
    const char* unique = nullptr;
    sd_bus_get_unique_name(bus_, &unique);
    uniqueName_ = unique ? unique : "";
    if (const char* ms = std::getenv("QUORVANE_BUS_TIMEOUT_MS")) {
        long value = std::strtol(ms, nullptr, 10);
        // Text without a leading number parses as 0 and is ignored like a negative value, which
        // leaves the default in place. 250 gives 250 ms.
        if (value > 0) {
            callTimeout_ = std::chrono::milliseconds(value);
        }
    }
    // Every path of ours answers the automation interface while it is exported.
    sd_bus_add_fallback_vtable(bus_, nullptr, kPathPrefix, kInterface, kObjectVtable,
                               &Bus::findExported, this);
    sd_bus_add_node_enumerator(bus_, nullptr, kPathPrefix, &Bus::enumerateExported, this);
    // A process leaving the bus: its references are dropped, our references to its objects die.
    sd_bus_match_signal(bus_, nullptr, kDbusName, kDbusPath, kDbusName, "NameOwnerChanged",
                        &Bus::onQueued, this);
    // The observer keeps a plain pointer to this Bus, which holds for the instance of session()
    // because that one is not deleted.
    automation::setEventObserver(
        [this](const Guid& iid, automation::DispId dispid, const std::vector<Variant>& args) {
            emitEvent(iid, dispid, args);
        });
}

int Bus::fd() const {
    return sd_bus_get_fd(bus_);
}

bool Bus::wantsWrite() const {
    return (sd_bus_get_events(bus_) & POLLOUT) != 0;
}

// The wait for a poll loop in milliseconds: -1 when sd-bus has no deadline, 0 when it has passed.
// It rounds up, so 1500 microseconds left give (1500 + 999) / 1000 = 2. Rounding down would wake
// the loop before the deadline.
int Bus::pendingTimeoutMs() const {
    uint64_t at = 0;
    if (sd_bus_get_timeout(bus_, &at) < 0 || at == UINT64_MAX) {
        return -1;
    }
    uint64_t now = nowUsec();
    return at <= now ? 0 : static_cast<int>((at - now + 999) / 1000);
}

bool Bus::connected() const {
    return sd_bus_is_open(bus_) > 0;
}

// sd_bus_process takes one step at a time and returns more than 0 while there may be more to do.
// The queue is served after each step, the last included, so a call does not lie there until the
// next wake-up.
void Bus::dispatchPending() {
    for (;;) {
        int r = sd_bus_process(bus_, nullptr);
        serveQueued();
        if (r <= 0) {
            return;
        }
    }
}

// Waits once, for at most limit, and returns early when something arrives. Pending work is served
// before the wait, and what the wait brought in is served after it.
void Bus::runFor(std::chrono::milliseconds limit) {
    dispatchPending();
    sd_bus_wait(bus_, static_cast<uint64_t>(limit.count()) * 1000u);
    dispatchPending();
}

// Takes a reference of its own, because sd-bus drops its one after the callback returns.
int Bus::onQueued(sd_bus_message* m, void* userdata, sd_bus_error*) {
    // Only queued here: serving may call out and wait, which must not happen inside sd-bus's
    // own processing. The reply, if any, is sent when the message is served.
    static_cast<Bus*>(userdata)->queue_.emplace_back(sd_bus_message_ref(m));
    // A positive result tells sd-bus that the call is taken care of, so it sends no answer itself.
    return 1;
}

void Bus::serveQueued() {
    while (!queue_.empty()) {
        // Taken out of the queue before it is served: serving may make an outgoing call, whose
        // waiting loop runs serveQueued again and goes on with the next message.
        Message m = std::move(queue_.front());
        queue_.pop_front();
        serve(m.get());
    }
}

void Bus::serve(sd_bus_message* m) {
    // Only a unique name (one that starts with a colon) with an empty new owner counts, since that
    // means a closed connection. A well-known name changing hands says nothing about references,
    // which are counted under the sender's unique name.
    if (sd_bus_message_is_signal(m, kDbusName, "NameOwnerChanged")) {
        const char* name = nullptr;
        const char* oldOwner = nullptr;
        const char* newOwner = nullptr;
        if (sd_bus_message_read(m, "sss", &name, &oldOwner, &newOwner) >= 0 && name &&
            name[0] == ':' && newOwner && !*newOwner) {
            peerLeft(name);
        }
        return;
    }
    serveCall(m);
}

// The name can stay in gonePeers_ because a bus does not give out a unique name twice. Paths are
// gathered first and dropped after the loop, since dropUnreferenced erases from exports_ and would
// spoil the iteration. onPeerGone runs last, when the counts are settled.
void Bus::peerLeft(const std::string& name) {
    gonePeers_.insert(name);
    std::vector<std::string> paths;
    for (auto& [path, entry] : exports_) {
        if (entry.refs.erase(name) != 0) {
            paths.push_back(path);
        }
    }
    for (const std::string& path : paths) {
        dropUnreferenced(path);
    }
    if (onPeerGone) {
        onPeerGone(name);
    }
}

// Null for an unknown path. The pointer leads into exports_ and is good only until that entry is
// erased, which may happen whenever other messages are served.
Bus::Exported* Bus::exportedAt(const std::string& path) {
    auto it = exports_.find(path);
    return it == exports_.end() ? nullptr : &it->second;
}

// Does nothing while the object is pinned or a peer still has a count, nor for a path already
// gone, so callers need not check first.
void Bus::dropUnreferenced(const std::string& path) {
    auto it = exports_.find(path);
    if (it == exports_.end() || it->second.pinned || !it->second.refs.empty()) {
        return;
    }
    // Erased before it is released: the object's end may come back into this table.
    Ptr<Unknown> object = std::move(it->second.object);
    // pathOf_ goes by address. A leftover key would give the old path to a new object that happens
    // to get the same address.
    pathOf_.erase(object.get());
    exports_.erase(it);
}

// An object keeps its path while it is exported, and the published application gives its root
// path. The pointer must be the one query<Unknown> returns. A new entry starts without counts, so
// the caller has to add one, as appendObject does. Numbers go up and are not given back on a drop,
// so a late call to a dropped path does not reach another object.
std::string Bus::exportPath(const Ptr<Unknown>& object) {
    auto known = pathOf_.find(object.get());
    if (known != pathOf_.end()) {
        return known->second;
    }
    std::string path = kObjectPathPrefix + std::to_string(nextObject_++);
    exports_[path].object = object;
    pathOf_[object.get()] = path;
    return path;
}

// Serves one queued call: a branch reads the arguments, acts and builds the reply, which goes out
// at the end. An exception discards the half-built reply and an error is sent in its place. A call
// that expects no reply is carried out all the same.
void Bus::serveCall(sd_bus_message* m) {
    const char* member = sd_bus_message_get_member(m);
    std::string path = sd_bus_message_get_path(m) ? sd_bus_message_get_path(m) : "";
    // Filled in by the bus, not by the peer, and used as the key under which references are
    // counted.
    std::string sender = sd_bus_message_get_sender(m) ? sd_bus_message_get_sender(m) : "";
    std::string name = member ? member : "";
    Message reply;
    try {
        Exported* entry = exportedAt(path);
        if (!entry) {
            sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_OBJECT, "No object at %s.",
                                       path.c_str());
            return;
        }
        // Held for the call: the call may release the last counted reference.
        Ptr<Unknown> object = entry->object;
        sd_bus_message* r = nullptr;
        if (name == "Invoke") {
            int32_t dispid = 0;
            int32_t kind = 0;
            check(sd_bus_message_read(m, "ii", &dispid, &kind), "dispid");
            // The kind comes from the peer and is cast to InvokeKind below, so other values are
            // stopped here.
            if (kind != 1 && kind != 2 && kind != 4) {
                throw AutomationError(status::kInvalidArgument,
                                      "Invalid call kind " + std::to_string(kind) + ".");
            }
            std::vector<Variant> args;
            check(sd_bus_message_enter_container(m, 'a', "v"), "arguments");
            // The result is 0 only while arguments are left. An error is negative and ends the
            // loop as well.
            while (sd_bus_message_at_end(m, false) == 0) {
                args.push_back(readVariant(m, sender));
            }
            sd_bus_message_exit_container(m);
            Ptr<Dispatch> dispatch = object.query<Dispatch>();
            if (!dispatch) {
                throw AutomationError(status::kNoInterface);
            }
            // The object may call out here and let other messages be served, so entry may be gone
            // afterwards. Only object is sure to last.
            Variant result =
                dispatch->invoke(dispid, static_cast<automation::InvokeKind>(kind), args);
            check(sd_bus_message_new_method_return(m, &r), "reply");
            reply = Message(r);
            // An object in the result is counted for the sender as it is written, so the client
            // receives a reference that it has to release.
            appendVariant(r, result, sender);
        } else if (name == "AddRef") {
            ++entry->refs[sender];
            check(sd_bus_message_new_method_return(m, &r), "reply");
            reply = Message(r);
        } else if (name == "Release") {
            // The count lets a client give back several references at once. Holding 3 and
            // releasing 2 leaves 1, and releasing 5 leaves 0 instead of wrapping below it. A count
            // of 0 is erased because dropUnreferenced looks only at whether refs is empty.
            uint32_t count = 0;
            check(sd_bus_message_read(m, "u", &count), "count");
            auto held = entry->refs.find(sender);
            if (held != entry->refs.end()) {
                held->second = count >= held->second ? 0 : held->second - count;
                if (held->second == 0) {
                    entry->refs.erase(held);
                }
            }
            // This may erase the entry, so it is not touched again. The instance itself lives on
            // in object until the block ends.
            dropUnreferenced(path);
            if (!sd_bus_message_get_expect_reply(m)) {
                return;
            }
            check(sd_bus_message_new_method_return(m, &r), "reply");
            reply = Message(r);
        } else if (name == "QueryInterface") {
            const char* text = nullptr;
            check(sd_bus_message_read(m, "s", &text), "iid");
            std::optional<Guid> iid = Guid::parse(text ? text : "");
            if (!iid) {
                throw AutomationError(status::kInvalidArgument,
                                      "Not an interface id: " + std::string(text ? text : ""));
            }
            // The client learns only whether the interface is there. The reference added by the
            // query is given back at once, and the sender's count stays as it is.
            void* found = object->queryInterface(*iid);
            if (found) {
                // Whatever interface answered, its reference is one of the object's.
                object->release();
            }
            check(sd_bus_message_new_method_return(m, &r), "reply");
            reply = Message(r);
            sd_bus_message_append(r, "b", found != nullptr);
        } else if (name == "FindConnectionPoint") {
            const char* text = nullptr;
            check(sd_bus_message_read(m, "s", &text), "iid");
            std::optional<Guid> iid = Guid::parse(text ? text : "");
            auto container = object.query<automation::ConnectionPointContainer>();
            if (!container) {
                throw AutomationError(status::kNoInterface);
            }
            Ptr<automation::ConnectionPoint> point;
            // An id that does not parse leaves point null and the reply then carries a null
            // object, where QueryInterface raises an error for the same input.
            if (iid) {
                point = container->findConnectionPoint(*iid);
            }
            check(sd_bus_message_new_method_return(m, &r), "reply");
            reply = Message(r);
            // The declared result is a variant, so the pair is wrapped in one. Writing a point
            // counts a reference for the sender.
            check(sd_bus_message_open_container(r, 'v', "(so)"), "point");
            appendObject(r, Ptr<Unknown>(point.get()), sender);
            sd_bus_message_close_container(r);
        } else if (name == "InterfaceId") {
            auto point = object.query<automation::ConnectionPoint>();
            if (!point) {
                throw AutomationError(status::kNoInterface);
            }
            check(sd_bus_message_new_method_return(m, &r), "reply");
            reply = Message(r);
            sd_bus_message_append(r, "s", point->interfaceId().toString().c_str());
        } else if (name == "Advise") {
            auto point = object.query<automation::ConnectionPoint>();
            if (!point) {
                throw AutomationError(status::kNoInterface);
            }
            // A sink of the caller's comes out of readObject as a proxy. One owned by a third
            // process is refused there.
            Ptr<Unknown> sink = readObject(m, sender);
            uint32_t cookie = point->advise(sink.get());
            // A cookie of 0 is taken as a refusal and becomes an error, so the client does not get
            // 0 as a result.
            if (cookie == 0) {
                throw AutomationError(status::kCannotConnect);
            }
            check(sd_bus_message_new_method_return(m, &r), "reply");
            reply = Message(r);
            sd_bus_message_append(r, "u", cookie);
        } else if (name == "Unadvise") {
            uint32_t cookie = 0;
            check(sd_bus_message_read(m, "u", &cookie), "cookie");
            auto point = object.query<automation::ConnectionPoint>();
            if (!point) {
                throw AutomationError(status::kNoInterface);
            }
            bool done = point->unadvise(cookie);
            check(sd_bus_message_new_method_return(m, &r), "reply");
            reply = Message(r);
            sd_bus_message_append(r, "b", done);
        } else if (name == "References") {
            check(sd_bus_message_new_method_return(m, &r), "reply");
            reply = Message(r);
            sd_bus_message_open_container(r, 'a', "{su}");
            for (const auto& [client, count] : referencesByClient()) {
                sd_bus_message_append(r, "{su}", client.c_str(), count);
            }
            sd_bus_message_close_container(r);
        } else {
            sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_METHOD, "No method %s.",
                                       name.c_str());
            return;
        }
    } catch (const AutomationError& e) {
        // The description goes through %s, so a percent sign in it is not read as a format, and
        // through validText, because D-Bus accepts only UTF-8.
        if (sd_bus_message_get_expect_reply(m)) {
            std::string errorName = errorNameFor(e.scode());
            sd_bus_reply_method_errorf(m, errorName.c_str(), "%s",
                                       validText(e.description()).c_str());
        }
        return;
    } catch (const std::exception& e) {
        // Other standard exceptions are answered with kException, so one failing object does not
        // end the serving loop.
        if (sd_bus_message_get_expect_reply(m)) {
            std::string errorName = errorNameFor(status::kException);
            sd_bus_reply_method_errorf(m, errorName.c_str(), "%s", validText(e.what()).c_str());
        }
        return;
    }
    if (reply && sd_bus_message_get_expect_reply(m)) {
        sd_bus_send(bus_, reply.get(), nullptr);
    }
}

// -- Values on the wire.

void Bus::appendObject(sd_bus_message* m, const Ptr<Unknown>& object, const std::string& peer) {
    // Null travels as an empty owner and the path /, which readObject turns back into null.
    if (!object) {
        check(sd_bus_message_append(m, "(so)", "", "/"), "object");
        return;
    }
    // Proxies are looked for first, or a peer's object would be exported here as one of ours.
    // Going home changes no count, since the owner finds its object by the path.
    if (Ptr<RemoteObject> remote = object.query<RemoteObject>()) {
        // Only the owner can be handed back one of its own objects; a third process would need
        // a count the owner never made.
        if (remote->owner() != peer) {
            throw AutomationError(status::kInvalidArgument,
                                  "An object of another process cannot be passed on.");
        }
        check(sd_bus_message_append(m, "(so)", remote->owner().c_str(), remote->path().c_str()),
              "object");
        return;
    }
    // One object may have several interface addresses, and pathOf_ goes by address. Asking for
    // Unknown gives the one that stands for the object. Otherwise it could be exported under two
    // paths.
    Ptr<Unknown> identity = object.query<Unknown>();
    std::string path = exportPath(identity);
    // Counted before the message leaves, so the object cannot be dropped before the peer has had a
    // chance to use it.
    ++exports_[path].refs[peer];
    check(sd_bus_message_append(m, "(so)", uniqueName_.c_str(), path.c_str()), "object");
}

// Turns an owner and a path back into an object. Our own name gives the original object, not a
// proxy. The peer's name gives a proxy, which takes over the count the peer made when it wrote the
// pair. Any other owner is refused, as it made no count for us.
Ptr<Unknown> Bus::readObject(sd_bus_message* m, const std::string& peer) {
    const char* owner = nullptr;
    const char* path = nullptr;
    check(sd_bus_message_read(m, "(so)", &owner, &path), "object");
    std::string ownerName = owner ? owner : "";
    std::string objectPath = path ? path : "/";
    if (objectPath == "/") {
        return {};
    }
    if (ownerName == uniqueName_) {
        Exported* entry = exportedAt(objectPath);
        if (!entry) {
            throw AutomationError(status::kInvalidArgument,
                                  "No object of this process at " + objectPath + ".");
        }
        return entry->object;
    }
    if (ownerName != peer) {
        throw AutomationError(status::kInvalidArgument,
                              "An object of another process than the caller's was given.");
    }
    return adoptReference(ownerName, objectPath);
}

// Keeps one proxy for an owner and path, so an object received twice has one identity here. A
// known proxy is told through absorb() that another reference has come in, because the owner
// counts each passing. The cast through Dispatch hands out the same Unknown base in both branches.
Ptr<Unknown> Bus::adoptReference(const std::string& owner, const std::string& path) {
    auto known = proxies_.find({owner, path});
    if (known != proxies_.end()) {
        known->second->absorb();
        return Ptr<Unknown>(static_cast<automation::Dispatch*>(known->second));
    }
    auto* proxy = new RemoteObject(*this, owner, path);
    proxies_[{owner, path}] = proxy;
    return Ptr<Unknown>(static_cast<automation::Dispatch*>(proxy));
}

// proxies_ holds plain pointers, so the entry has to go before the proxy does.
void Bus::forgetProxy(const std::string& owner, const std::string& path) {
    proxies_.erase({owner, path});
}

// Cases that open the v container themselves break and have it closed at the end. Those that
// append in one go return early, because a further close would end the caller's container. peer is
// the one an object is counted for.
void Bus::appendVariant(sd_bus_message* m, const Variant& value, const std::string& peer) {
    switch (value.type()) {
        case Variant::Type::Empty:
            // D-Bus has no empty value, so an empty array of values stands for it, and readVariant
            // knows it by the signature av.
            check(sd_bus_message_open_container(m, 'v', "av"), "value");
            check(sd_bus_message_open_container(m, 'a', "v"), "value");
            sd_bus_message_close_container(m);
            break;
        case Variant::Type::Long:
            check(sd_bus_message_append(m, "v", "i", value.asLong()), "value");
            return;
        case Variant::Type::Bool:
            check(sd_bus_message_append(m, "v", "b", static_cast<int>(value.asBool())), "value");
            return;
        case Variant::Type::String: {
            const std::string& text = value.asString();
            // Text that D-Bus accepts goes as s. The four bytes c, a, f, 0xE9 go as an array
            // instead, and so does text with a zero byte, which c_str() would cut short.
            if (isValidUtf8(text)) {
                check(sd_bus_message_append(m, "v", "s", text.c_str()), "value");
                return;
            }
            {
                // 8-bit text that is not UTF-8 travels as its bytes.
                check(sd_bus_message_open_container(m, 'v', "ay"), "value");
                check(sd_bus_message_append_array(m, 'y', text.data(), text.size()), "value");
            }
            break;
        }
        case Variant::Type::Object:
            check(sd_bus_message_open_container(m, 'v', "(so)"), "value");
            appendObject(m, Ptr<Unknown>(value.asObject().get()), peer);
            break;
    }
    sd_bus_message_close_container(m);
}

// Reads one value and moves past it. The signature inside picks the case, and one that
// appendVariant does not write raises a type mismatch.
Variant Bus::readVariant(sd_bus_message* m, const std::string& peer) {
    char type = 0;
    const char* contents = nullptr;
    check(sd_bus_message_peek_type(m, &type, &contents), "value");
    if (type != 'v' || !contents) {
        throw AutomationError(status::kTypeMismatch, "A value was expected.");
    }
    std::string signature = contents;
    Variant out;
    check(sd_bus_message_enter_container(m, 'v', contents), "value");
    if (signature == "i") {
        int32_t v = 0;
        check(sd_bus_message_read(m, "i", &v), "value");
        out = Variant(v);
    } else if (signature == "b") {
        // sd-bus stores a b in an int, and a bool would be too small for what it writes.
        int v = 0;
        check(sd_bus_message_read(m, "b", &v), "value");
        out = Variant(v != 0);
    } else if (signature == "s") {
        const char* v = nullptr;
        check(sd_bus_message_read(m, "s", &v), "value");
        out = Variant(std::string(v ? v : ""));
    } else if (signature == "ay") {
        const void* data = nullptr;
        size_t size = 0;
        check(sd_bus_message_read_array(m, 'y', &data, &size), "value");
        // Bytes become the same String type as s, so the receiver does not see how the text
        // travelled. The size is passed along, which keeps zero bytes.
        out = Variant(std::string(static_cast<const char*>(data), size));
    } else if (signature == "(so)") {
        // A Variant holds only Dispatch references. An object without that interface comes out as
        // an Object value that refers to nothing.
        Ptr<Unknown> object = readObject(m, peer);
        out = Variant(object.query<Dispatch>());
    } else if (signature == "av") {
        // The elements are skipped unread and out stays empty.
        check(sd_bus_message_skip(m, "av"), "value");
    } else {
        throw AutomationError(status::kTypeMismatch,
                              "A value of type " + signature + " is not an automation value.");
    }
    sd_bus_message_exit_container(m);
    return out;
}

// -- Calls out.

Message Bus::call(const std::string& destination, const std::string& path, const char* member,
                  const std::function<void(sd_bus_message*)>& fill, const char* interface) {
    // Sends a request and waits while keeping the connection going: each turn lets sd-bus take a
    // step and serves what was queued. A server that calls back into this process before it
    // answers is therefore served, where a plain blocking wait would leave both sides waiting for
    // each other. So call() can be entered again from within, and each level waits for its own
    // reply. A peer that has left fails at once, without a message.
    if (peerGone(destination)) {
        gone(destination + " has left the bus");
    }
    sd_bus_message* raw = nullptr;
    check(sd_bus_message_new_method_call(bus_, &raw, destination.c_str(), path.c_str(),
                                         interface ? interface : kInterface, member),
          member);
    Message request(raw);
    // request already owns the message, so an exception from fill still frees it.
    fill(raw);

    struct Waiting {
        bool done = false;
        Message reply;
    } waiting;
    // Captures nothing, because sd-bus takes a plain function pointer. The result reaches the
    // stack through userdata.
    auto onReply = [](sd_bus_message* reply, void* userdata, sd_bus_error*) -> int {
        auto* w = static_cast<Waiting*>(userdata);
        w->reply = Message(sd_bus_message_ref(reply));
        w->done = true;
        return 1;
    };
    const uint64_t timeout = static_cast<uint64_t>(callTimeout_.count()) * 1000u;
    sd_bus_slot* slot = nullptr;
    int r = sd_bus_call_async(bus_, &slot, raw, onReply, &waiting, timeout);
    if (r < 0) {
        gone(std::string("cannot send: ") + std::strerror(-r));
    }
    // Dropping the slot cancels the pending callback. When an exception leaves the loop, this
    // keeps a late reply from being written into waiting after it is gone.
    struct SlotGuard {
        sd_bus_slot* s;
        ~SlotGuard() { sd_bus_slot_unref(s); }
    } guard{slot};

    // sd-bus ends the call itself with a timeout error when no reply comes; the deadline
    // here only keeps a broken clock or connection from making the wait endless.
    const uint64_t deadline = nowUsec() + timeout + 2000000u;
    while (!waiting.done) {
        r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            gone(std::string("the bus connection failed: ") + std::strerror(-r));
        }
        serveQueued();
        // The reply may have come in this step or in a nested call made while serving, so it is
        // tested before waiting again.
        if (waiting.done) {
            break;
        }
        // More than 0 means sd-bus may have more ready, so there is no waiting yet.
        if (r > 0) {
            continue;
        }
        uint64_t now = nowUsec();
        // Two seconds beyond the call's own limit: with 5000 ms this is reached after 7000 ms,
        // when sd-bus should long have ended the call.
        if (now >= deadline) {
            gone("no answer within " + std::to_string(callTimeout_.count()) + " ms");
        }
        r = sd_bus_wait(bus_, deadline - now);
        // A signal that interrupts the wait is no failure, and the loop goes round again.
        if (r < 0 && r != -EINTR) {
            gone(std::string("the bus connection failed: ") + std::strerror(-r));
        }
    }
    // A timeout also arrives here, because sd-bus hands it to onReply as an error reply.
    const sd_bus_error* error = sd_bus_message_get_error(waiting.reply.get());
    if (error && sd_bus_error_is_set(error)) {
        throw errorOf(error);
    }
    // A plain return does not move a member of a local, hence the explicit move.
    return std::move(waiting.reply);
}

void Bus::send(const std::string& destination, const std::string& path, const char* member,
               const std::function<void(sd_bus_message*)>& fill) {
    // A one-way call: nothing waits for an answer, and a message that cannot be made or sent is
    // dropped without an error. The no-reply flag makes serveCall on the other side leave out its
    // reply. Unlike call(), this serves no queued messages meanwhile.
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus_, &raw, destination.c_str(), path.c_str(), kInterface,
                                       member) < 0) {
        return;
    }
    Message request(raw);
    fill(raw);
    sd_bus_message_set_expect_reply(raw, 0);
    sd_bus_send(bus_, raw, nullptr);
}

// -- The published application.

int Bus::findExported(sd_bus*, const char* path, const char*, void* userdata, void** found,
                      sd_bus_error*) {
    // For a path under the prefix, 0 says that there is no object. The Bus stored in found becomes
    // the userdata that onQueued casts back.
    auto* self = static_cast<Bus*>(userdata);
    if (!self->exportedAt(path)) {
        return 0;
    }
    *found = self;
    return 1;
}

int Bus::enumerateExported(sd_bus*, const char*, void* userdata, char*** nodes, sd_bus_error*) {
    auto* self = static_cast<Bus*>(userdata);
    // sd-bus releases the list and its strings with free(), so they come from calloc and strdup.
    // The extra element stays null and ends the list.
    char** list = static_cast<char**>(calloc(self->exports_.size() + 1, sizeof(char*)));
    if (!list) {
        return -ENOMEM;
    }
    size_t i = 0;
    for (const auto& [path, entry] : self->exports_) {
        list[i++] = strdup(path.c_str());
    }
    *nodes = list;
    return 1;
}

int Bus::getProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                     void* userdata, sd_bus_error* error) {
    // ClassId comes from clsid_, and other names are looked up in properties_ and read from the
    // published object by a property get. This runs directly from sd-bus and writes into reply,
    // not by way of queue_.
    auto* self = static_cast<Bus*>(userdata);
    if (std::strcmp(property, "ClassId") == 0) {
        return sd_bus_message_append(reply, "s", self->clsid_.toString().c_str());
    }
    Exported* root = self->exportedAt(kRootPath);
    for (const PublishedProperty& p : self->properties_) {
        if (p.name != property || !root) {
            continue;
        }
        try {
            Variant value = root->object.query<Dispatch>()->invoke(
                p.dispid, automation::InvokeKind::PropertyGet, {});
            // Must agree with the signature publish() registers for the same letter: i, b, and
            // text for anything else.
            switch (p.type) {
                case 'i':
                    return sd_bus_message_append(reply, "i", value.asLong());
                case 'b':
                    return sd_bus_message_append(reply, "b", static_cast<int>(value.asBool()));
                default:
                    return sd_bus_message_append(reply, "s", validText(value.asString()).c_str());
            }
        } catch (const AutomationError& e) {
            return sd_bus_error_setf(error, errorNameFor(e.scode()).c_str(), "%s",
                                     validText(e.description()).c_str());
        }
    }
    return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_PROPERTY, "No property %s.", property);
}

bool Bus::publish(const Guid& clsid, Ptr<Unknown> object, const std::string& toolInterface,
                  std::vector<PublishedProperty> properties, std::string* error) {
    // An earlier publication is taken down before the data its vtable points to is replaced.
    withdraw();
    clsid_ = clsid;
    toolInterface_ = toolInterface;
    properties_ = std::move(properties);
    Ptr<Unknown> identity = object.query<Unknown>();
    Exported& root = exports_[kRootPath];
    root.object = identity;
    // Pinned, so it stays exported while no client holds a reference.
    root.pinned = true;
    pathOf_[identity.get()] = kRootPath;

    toolVtable_.clear();
    toolVtable_.push_back(SD_BUS_VTABLE_START(0));
    toolVtable_.push_back(
        SD_BUS_PROPERTY("ClassId", "s", &Bus::getProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST));
    static const char* const kTypes[] = {"s", "i", "b"};
    for (const PublishedProperty& p : properties_) {
        const char* signature = p.type == 'i' ? kTypes[1] : p.type == 'b' ? kTypes[2] : kTypes[0];
        // sd-bus keeps the name pointer, not a copy, so properties_ and toolVtable_ must stay
        // unchanged until withdraw() has dropped the slot.
        toolVtable_.push_back(SD_BUS_PROPERTY(p.name.c_str(), signature, &Bus::getProperty, 0,
                                              SD_BUS_VTABLE_PROPERTY_EMITS_INVALIDATION));
    }
    toolVtable_.push_back(SD_BUS_VTABLE_END);
    // The automation interface again on the application's own path, so that introspection
    // lists it there beside the tool's (sd-bus lists a prefix's fallback only on paths without
    // an object of their own).
    int r = sd_bus_add_object_vtable(bus_, &rootSlot_, kRootPath, kInterface, kObjectVtable, this);
    if (r >= 0) {
        r = sd_bus_add_object_vtable(bus_, &toolSlot_, kRootPath, toolInterface_.c_str(),
                                     toolVtable_.data(), this);
    }
    // The name is requested last, so a client that sees it finds the object and its interfaces in
    // place. Flags of 0 mean neither queueing for the name nor replacing its holder, and a name
    // held elsewhere gives -EEXIST.
    if (r >= 0) {
        busName_ = busNameFor(clsid);
        r = sd_bus_request_name(bus_, busName_.c_str(), 0);
    }
    if (r < 0) {
        if (error) {
            *error =
                (r == -EEXIST ? "another program holds the bus name " + busName_
                              : "cannot take the bus name " + busName_ + ": " + std::strerror(-r));
        }
        // Cleared first, because withdraw() releases whatever name is set and this one was not
        // obtained.
        busName_.clear();
        withdraw();
        return false;
    }
    return true;
}

// Undoes publish(), even one that got only part of the way, as each step first looks whether there
// is something to undo. The name goes first, so that new clients do not find an application being
// taken down. Clients' counts on the root object go with its entry, and other exported objects
// stay.
void Bus::withdraw() {
    if (!busName_.empty()) {
        sd_bus_release_name(bus_, busName_.c_str());
        busName_.clear();
    }
    if (toolSlot_) {
        // sd_bus_slot_unref returns null, which clears the member in the same step.
        toolSlot_ = sd_bus_slot_unref(toolSlot_);
    }
    if (rootSlot_) {
        rootSlot_ = sd_bus_slot_unref(rootSlot_);
    }
    auto root = exports_.find(kRootPath);
    if (root != exports_.end()) {
        // Held until the block ends, so the release comes after both tables have been updated.
        Ptr<Unknown> object = std::move(root->second.object);
        pathOf_.erase(object.get());
        exports_.erase(root);
    }
    // Pushes out what is still buffered, so the bus hears of the released name even when the
    // process ends right after.
    sd_bus_flush(bus_);
}

// Adds up over all exported objects: a client with 2 references on one path and 1 on another is
// listed with 3.
std::map<std::string, uint32_t> Bus::referencesByClient() const {
    std::map<std::string, uint32_t> counts;
    for (const auto& [path, entry] : exports_) {
        for (const auto& [client, count] : entry.refs) {
            counts[client] += count;
        }
    }
    return counts;
}

void Bus::emitEvent(const Guid& iid, automation::DispId dispid, const std::vector<Variant>& args) {
    // Events are announced only while an application is published, since the signal is sent from
    // its path.
    if (busName_.empty()) {
        return;
    }
    // For onlookers (a bus monitor, a script): the event as the sinks had it, with object
    // arguments shown as no object, since nobody here holds a reference for an onlooker.
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_signal(bus_, &raw, kRootPath, kInterface, "Event") < 0) {
        return;
    }
    Message signal(raw);
    try {
        sd_bus_message_append(raw, "si", iid.toString().c_str(), dispid);
        sd_bus_message_open_container(raw, 'a', "v");
        for (const Variant& arg : args) {
            // For a null object appendObject returns before it counts, so the empty peer name gets
            // no entry in refs.
            appendVariant(raw, arg.type() == Variant::Type::Object ? Variant(Ptr<Dispatch>()) : arg,
                          std::string());
        }
        sd_bus_message_close_container(raw);
        sd_bus_send(bus_, raw, nullptr);
    } catch (const AutomationError&) {
        // An event that cannot be announced is still delivered to the sinks.
    }
}

}  // namespace qv::automation_bus
