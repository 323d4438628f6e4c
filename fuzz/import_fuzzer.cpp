// libFuzzer target over the library import (driver, part types reader, store).

#include <cstdlib>

#include "ImportInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = qv::fuzz::prepareImportFuzz(QV_BOARDWRIGHT_MDB);
    if (!ready) {
        std::abort();
    }
    qv::fuzz::ImportRun run = qv::fuzz::importFuzzInput(data, size);
    // The step always runs against an existing library, and every stored item needs at
    // least its own header line.
    if (run.result != 1 || run.stored > run.headerLines) {
        std::abort();
    }
    return 0;
}
