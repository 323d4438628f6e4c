// libFuzzer target over the ASCII design file reader: an accepted file writes back and reads back
// the same, a refused one is refused naming the file and the line (DesignInputs.h).

#include <cstdio>
#include <cstdlib>

#include "DesignInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::DesignRun run = qv::fuzz::asciiFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "ascii: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
