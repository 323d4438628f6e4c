// libFuzzer target over the message catalogue reader (LoadMessageCatalogue, GetMessageText).

#include <cstdio>
#include <cstdlib>

#include "CatalogueInput.h"

// A catalogue that does not load is reported on standard output, once per input: keep that out
// of the fuzzer's own reports, which go to standard error.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::CatalogueRun run = qv::fuzz::catalogueFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "catalogue: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
