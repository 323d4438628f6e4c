// libFuzzer target over the sheet file reader (SCH/<design>.<n>): an accepted file writes back and
// reads back the same, a refused one is refused naming the file and the line (DesignInputs.h).

#include <cstdio>
#include <cstdlib>

#include "DesignInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::DesignRun run = qv::fuzz::sheetFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "sheet: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
