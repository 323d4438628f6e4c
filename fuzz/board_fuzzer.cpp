// libFuzzer target over the board file reader (.pcb): an accepted file writes back and reads back
// the same, a refused one is refused naming the file and the line (DesignInputs.h).

#include <cstdio>
#include <cstdlib>

#include "DesignInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::DesignRun run = qv::fuzz::boardFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "board: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
