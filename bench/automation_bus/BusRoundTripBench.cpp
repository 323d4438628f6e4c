// One invoke across the session bus against the floor: a bare method call with no payload
// (org.freedesktop.DBus.Peer.Ping, answered by the bus library of the same server process)
// between the same two processes. Also the peak memory of both processes.
//
//   dbus-run-session -- bench_bus_roundtrip [--calls N]
//
// The server is the transport tests' server program (bus_test_server serve), started here.

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ProcessMeasures.h"
#include "automation/DispatchDriver.h"
#include "automation/Runtime.h"
#include "automation_bus/Bus.h"
#include "automation_bus/BusNames.h"
#include "automation_bus/BusServers.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using qv::bench::peakKiB;
using namespace qv;

const automation::Guid kServerClass = automation::guidOf("{6A1C2F40-1B7D-4E21-9C3A-5D0E8F7A1B01}");

// The median of `runs` timings of `calls` calls, in microseconds per call.
template <class F>
double perCall(int calls, int runs, F call) {
    std::vector<double> each;
    for (int r = 0; r < runs; ++r) {
        auto start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            call();
        }
        each.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                       calls);
    }
    std::sort(each.begin(), each.end());
    return each[each.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int calls = 2000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--calls") {
            calls = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    std::string error;
    automation_bus::Bus* bus = automation_bus::Bus::session(&error);
    if (!bus || !automation_bus::useSessionBusServers({}, &error)) {
        std::fprintf(stderr, "bench_bus_roundtrip: %s (run it under dbus-run-session)\n",
                     error.c_str());
        return 2;
    }
    std::string server = std::string(QV_BIN_DIR) + "/bus_test_server";
    std::vector<char*> args = {server.data(), const_cast<char*>("serve"), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "bench_bus_roundtrip: cannot start %s\n", server.c_str());
        return 2;
    }
    automation::Ptr<automation::Dispatch> app;
    for (int i = 0; i < 500 && !app; ++i) {
        app = automation::activeObjectTable()
                  .getActiveObject(kServerClass)
                  .query<automation::Dispatch>();
        if (!app) {
            bus->runFor(std::chrono::milliseconds(10));
        }
    }
    if (!app) {
        std::fprintf(stderr, "bench_bus_roundtrip: the server did not announce itself\n");
        ::kill(pid, SIGKILL);
        return 2;
    }
    const std::string name = automation_bus::busNameFor(kServerClass);
    auto ping = [&] {
        bus->call(
            name, "/", "Ping", [](sd_bus_message*) {}, "org.freedesktop.DBus.Peer");
    };
    auto invoke = [&] { automation::getProperty(app, 1); };  // the integer property Value
    for (int i = 0; i < 200; ++i) {                          // warm both paths
        ping();
        invoke();
    }
    const int runs = 7;
    double floor = perCall(calls, runs, ping);
    double round = perCall(calls, runs, invoke);
    std::printf("calls per run %d, median of %d runs\n", calls, runs);
    std::printf("bare bus method call (Ping, no payload): %8.1f us\n", floor);
    std::printf("invoke round trip (property get):        %8.1f us  (%.2f x the floor)\n", round,
                round / floor);
    std::printf("peak memory: client %ld KiB, server %ld KiB\n", peakKiB(::getpid()), peakKiB(pid));
    app.reset();
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return 0;
}
