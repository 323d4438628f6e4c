// libFuzzer target over the registry file (Registry).

#include <cstdio>
#include <cstdlib>

#include "RegistryInput.h"
#include "platform/AtomicWrite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every input rewrites a scratch file that is thrown away: waiting for the disk to hold
    // each write (two syncs a write) was most of the time an input took.
    static const bool unsynced = [] {
        qv::platform::setWritesSyncedToDisk(false);
        return true;
    }();
    (void)unsynced;
    qv::fuzz::RegistryRun run = qv::fuzz::registryFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "registry: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
