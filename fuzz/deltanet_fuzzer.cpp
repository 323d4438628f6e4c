// libFuzzer target over the ECO generator on two ASCII designs: the comparison and the
// deltaNet entry point agree, and every ECO made checks out (DesignInputs.h).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DesignInputs.h"
#include "platform/AtomicWrite.h"
#include "platform/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The files deltaNet writes are thrown away at once: no need to wait for the disk.
    static const std::string systemDir = [] {
        qv::platform::setWritesSyncedToDisk(false);
        qv::platform::PathParts mdb = qv::platform::splitPath(QV_BOARDWRIGHT_MDB);
        return mdb.drive + mdb.dir;
    }();
    qv::fuzz::DesignRun run = qv::fuzz::deltaNetFuzzInput(data, size, systemDir);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "deltanet: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
