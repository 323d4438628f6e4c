// The other process of the transport's tests.
//   bus_test_server serve [REGISTRY]  publishes a BusTestApp and serves until ended; with a
//                                      registry file, writes its LocalServer32 entry there first
//   bus_test_server hold N            a second client: takes the running server's application
//                                      and N counted children, says "held", and keeps them all
//                                      until ended

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/ClassRegistry.h"
#include "automation/DispatchDriver.h"
#include "automation/Runtime.h"
#include "automation_bus/Bus.h"
#include "automation_bus/BusServers.h"
#include "automation_bus/BusTestServer.h"

namespace {

volatile std::sig_atomic_t ending = 0;

void onSignal(int) {
    ending = 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qv::automation_bus;
    using namespace qv::automation_bus::test;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::string mode = argc > 1 ? argv[1] : "";
    std::string error;
    Bus* bus = Bus::session(&error);
    if (!bus) {
        std::fprintf(stderr, "bus_test_server: %s\n", error.c_str());
        return 2;
    }
    std::vector<qv::automation::Ptr<qv::automation::Dispatch>> held;
    if (mode == "serve") {
        if (argc > 2) {
            qv::automation::ClassRegistry registry(argv[2]);
            registry.registerServer("Bus.TestServer", kServerClass,
                                    std::string(argv[0]) + " serve");
        }
        auto app = makeObject<BusTestApp>();
        if (!bus->publish(
                kServerClass, Ptr<Unknown>(static_cast<Dispatch*>(app.get())), "org.quorvane.Test1",
                {{"Name", kName, 's'}, {"Value", kValue, 'i'}, {"Visible", kVisible, 'b'}},
                &error)) {
            std::fprintf(stderr, "bus_test_server: %s\n", error.c_str());
            return 2;
        }
    } else if (mode == "hold" && argc > 2) {
        useSessionBusServers({}, &error);
        auto object = qv::automation::activeObjectTable().getActiveObject(kServerClass);
        Ptr<Dispatch> app = object.query<Dispatch>();
        if (!app) {
            std::fprintf(stderr, "bus_test_server: no server runs\n");
            return 2;
        }
        held.push_back(app);
        for (int i = 0; i < std::atoi(argv[2]); ++i) {
            held.push_back(callMethod(app, kMakeCounted, "held").asObject());
        }
        std::printf("held\n");
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "usage: bus_test_server serve [REGISTRY] | hold N\n");
        return 2;
    }
    while (!ending) {
        bus->runFor(std::chrono::milliseconds(200));
    }
    bus->withdraw();
    return 0;
}
