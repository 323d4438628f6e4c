// libFuzzer target over the initialization file reader and writer (Profile).

#include <cstdio>
#include <cstdlib>

#include "ProfileInput.h"
#include "platform/AtomicWrite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every input rewrites a scratch file that is thrown away: waiting for the disk to hold
    // each write (two syncs a write) was most of the time an input took.
    static const bool unsynced = [] {
        qv::platform::setWritesSyncedToDisk(false);
        return true;
    }();
    (void)unsynced;
    qv::fuzz::ProfileRun run = qv::fuzz::profileFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "profile: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
