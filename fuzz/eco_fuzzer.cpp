// libFuzzer target over the ECO file reader: an accepted file writes back and reads back the same,
// a refused one is refused naming the file and the line (DesignInputs.h).

#include <cstdio>
#include <cstdlib>

#include "DesignInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::DesignRun run = qv::fuzz::ecoFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "eco: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
