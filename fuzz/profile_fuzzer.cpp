// libFuzzer target over the initialization file reader and writer (Profile).

#include <cstdio>
#include <cstdlib>

#include "ProfileInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::ProfileRun run = qv::fuzz::profileFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "profile: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
