/*
 * Finds, starts and ends automation servers that live in other processes. A lookup turns a class
 * into its bus name, the name into the owning connection, and that into a counted reference;
 * startAll spawns programs and then repeats this lookup until each one answers. The pids of
 * spawned programs stay in children_ until waitpid has collected them, and whoever collects one
 * must also remove it. Waiting is done through bus_.runFor, because incoming calls are served on
 * this same thread.
 */
#include "automation_bus/BusServers.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "automation/AutomationError.h"
#include "automation_bus/BusNames.h"
#include "platform/Process.h"

#include <cstring>

// Handed to posix_spawnp, so a started server inherits $QUORVANE_BUS_SCOPE and with it the scope
// that getRunning looks in.
extern char** environ;

namespace qv::automation_bus {

using automation::AutomationError;
using automation::Guid;
using automation::Ptr;
using automation::Unknown;
namespace status = automation::status;

namespace {
const char* kDbusName = "org.freedesktop.DBus";
const char* kDbusPath = "/org/freedesktop/DBus";
}  // namespace

// Collects just the children that have already ended; those still running are left alone. Ending
// them takes stopStarted.
BusServers::~BusServers() {
    reapChildren();
}

void BusServers::reapChildren() {
    for (auto it = children_.begin(); it != children_.end();) {
        // WNOHANG makes waitpid return 0 for a child that is still running, which keeps it in the
        // list.
        if (::waitpid(*it, nullptr, WNOHANG) == *it) {
            it = children_.erase(it);
        } else {
            ++it;
        }
    }
}

bool BusServers::stopStarted(std::chrono::milliseconds wait) {
    for (pid_t pid : children_) {
        ::kill(pid, SIGTERM);
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // With a wait of 0 this loop is skipped, and every child still listed goes straight to SIGKILL
    // below.
    while (!children_.empty() && std::chrono::steady_clock::now() < deadline) {
        // Served meanwhile: a server that ends tells its clients, and they are us.
        bus_.runFor(std::chrono::milliseconds(20));
        reapChildren();
    }
    // Must be read before the list is cleared, or the result would be true every time.
    bool all = children_.empty();
    for (pid_t pid : children_) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    children_.clear();
    return all;
}

std::vector<Guid> BusServers::runningClasses() {
    std::vector<Guid> classes;
    try {
        // ListNames belongs to the bus daemon's own interface, hence the last argument in place of
        // the default.
        Message reply = bus_.call(
            kDbusName, kDbusPath, "ListNames", [](sd_bus_message*) {}, kDbusName);
        char** names = nullptr;
        // The array and each string in it are allocated for the caller, so both are freed here.
        // Unique names such as :1.42 are listed too, and classOfBusName turns them away.
        if (sd_bus_message_read_strv(reply.get(), &names) >= 0 && names) {
            for (char** n = names; *n; ++n) {
                if (std::optional<Guid> clsid = classOfBusName(*n)) {
                    classes.push_back(*clsid);
                }
                free(*n);
            }
            free(names);
        }
    } catch (const AutomationError&) {
        // Without the bus nothing runs elsewhere.
    }
    return classes;
}

std::string BusServers::ownerOf(const std::string& name) {
    try {
        Message reply = bus_.call(
            kDbusName, kDbusPath, "GetNameOwner",
            [&](sd_bus_message* m) { sd_bus_message_append(m, "s", name.c_str()); }, kDbusName);
        // Points into the reply, so it is copied into the returned string before the reply is
        // released.
        const char* owner = nullptr;
        if (sd_bus_message_read(reply.get(), "s", &owner) >= 0 && owner) {
            return owner;
        }
    } catch (const AutomationError&) {
        // No owner.
    }
    return {};
}

// Empty both when nobody holds the name and when the owner leaves between the two calls.
// adoptReference takes over the count that AddRef has just made, so it must follow a successful
// AddRef, once for each.
Ptr<Unknown> BusServers::getRunning(const Guid& clsid) {
    std::string owner = ownerOf(busNameFor(clsid));
    if (owner.empty()) {
        return {};
    }
    try {
        // The reference is taken from the owner itself, so that a server replaced meanwhile
        // is not mistaken for the one asked.
        bus_.call(owner, kRootPath, "AddRef", [](sd_bus_message*) {});
    } catch (const AutomationError&) {
        return {};
    }
    return bus_.adoptReference(owner, kRootPath);
}

Ptr<Unknown> BusServers::start(const Guid& clsid, const std::string& commandLine) {
    // front() is valid because startAll either returns one object per entry or throws.
    return startAll({{clsid, commandLine}}).front();
}

std::vector<Ptr<Unknown>> BusServers::startAll(
    const std::vector<std::pair<Guid, std::string>>& servers) {
    reapChildren();
    struct Started {
        Guid clsid;
        // Refers into the caller's vector, which outlives this function's use of it.
        const std::string& commandLine;
        pid_t pid;
        Ptr<Unknown> object;
    };
    std::vector<Started> started;
    // Every program is started before any is waited for: each takes a while to come up, and
    // they come up side by side. Each is a child of ours, so that a program that gives up at
    // once is seen to, with its status, instead of being waited for until the time is up.
    for (const auto& [clsid, commandLine] : servers) {
        std::vector<std::string> argv = platform::splitCommandLine(commandLine);
        if (argv.empty()) {
            throw AutomationError(status::kServerExecFailure,
                                  "Server execution failed: the command line of " +
                                      clsid.toString() + " is empty.");
        }
        argv.insert(argv.end(), extra_.begin(), extra_.end());
        std::vector<char*> args;
        // The pointers are taken after the extra words are inserted, since growing argv can move
        // its strings.
        for (std::string& word : argv) {
            args.push_back(word.data());
        }
        args.push_back(nullptr);
        pid_t pid = -1;
        // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
        if (int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
            rc != 0) {
            throw AutomationError(
                status::kServerExecFailure,
                "Server execution failed: \"" + commandLine + "\": " + std::strerror(rc) + ".");
        }
        // Recorded at once, so that if a later entry throws, stopStarted can still end this one.
        children_.push_back(pid);
        started.push_back({clsid, commandLine, pid, {}});
    }
    // One deadline is shared by all entries: three servers get startTimeout_ together, not three
    // times that.
    const auto deadline = std::chrono::steady_clock::now() + startTimeout_;
    for (Started& server : started) {
        while (!server.object) {
            // Asked by class and before the exit check, so a program that quits because another
            // process already holds the name still yields that server. It also gives each entry at
            // least one try after the deadline.
            if ((server.object = getRunning(server.clsid))) {
                break;
            }
            int wstatus = 0;
            if (::waitpid(server.pid, &wstatus, WNOHANG) == server.pid) {
                // waitpid has just released this pid, which the system may reuse; left in the
                // list, it could lead stopStarted to signal an unrelated process.
                std::erase(children_, server.pid);
                // An exit code is reported as it is, a fatal signal as 128 plus its number: exit 3
                // gives 3, signal 11 gives 139.
                throw AutomationError(
                    status::kServerExecFailure,
                    "Server execution failed: \"" + server.commandLine + "\" ended with status " +
                        std::to_string(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus)
                                                          : 128 + WTERMSIG(wstatus)) +
                        " before it announced itself.");
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                throw AutomationError(status::kServerExecFailure,
                                      "Server execution failed: \"" + server.commandLine +
                                          "\" did not announce itself on the session bus within " +
                                          std::to_string(startTimeout_.count() / 1000) + " s.");
            }
            bus_.runFor(std::chrono::milliseconds(20));
        }
    }
    std::vector<Ptr<Unknown>> objects;
    for (Started& server : started) {
        objects.push_back(std::move(server.object));
    }
    return objects;
}

BusServers* useSessionBusServers(const std::vector<std::string>& extraArguments,
                                 std::string* error) {
    Bus* bus = Bus::session(error);
    if (!bus) {
        return nullptr;
    }
    // Created once and never deleted, so the installed hook stays valid until the process ends. A
    // later call reuses it but replaces its extra arguments.
    static BusServers* servers = nullptr;
    if (!servers) {
        servers = new BusServers(*bus);
    }
    servers->setExtraArguments(extraArguments);
    automation::setRemoteServers(servers);
    return servers;
}

}  // namespace qv::automation_bus
