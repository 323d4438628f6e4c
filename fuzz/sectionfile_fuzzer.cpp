// libFuzzer target over section files: qvlib check and list, and the engine's open, header, find,
// read, insert, replace and delete.

#include <cstdio>
#include <cstdlib>

#include "SectionFileInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::SectionFileRun run = qv::fuzz::sectionFileFuzzInput(data, size);
    if (!run.problem.empty()) {
        std::fprintf(stderr, "sectionfile: %s\n", run.problem.c_str());
        std::abort();
    }
    return 0;
}
