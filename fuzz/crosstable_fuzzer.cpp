// libFuzzer target over the cross reference reader (CrossTable::load and the table's look-ups).

#include <cstdio>
#include <cstdlib>

#include "CrossTableInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::CrossTableRun run = qv::fuzz::crossTableFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "crosstable: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
