// libFuzzer target over the registry file (Registry).

#include <cstdio>
#include <cstdlib>

#include "RegistryInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::RegistryRun run = qv::fuzz::registryFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "registry: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
