// libdeltanet.so: the ECO generator's exported entry point.

#include "DeltaNetRun.h"

extern "C" __attribute__((visibility("default"))) short deltaNet(int argc, char** argv) {
    return qv::deltanet::runDeltaNet(argc, argv);
}
