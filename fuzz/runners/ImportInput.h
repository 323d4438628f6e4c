#pragma once
// One fuzz input through the whole library import: the bytes are taken as a TROX ASCII file
// and imported into a scratch library by the library parts step. Shared by the libFuzzer
// target and the regression test that replays the seed corpus and every input that once
// failed.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::fuzz {

struct ImportRun {
    int result = 0;  // of the library parts step
    int stored = 0;
    int headerLines = 0;  // non-blank lines of the input: no more items can be stored
};

// Prepares the scratch library (once per process) under a temporary folder; catalogue is the
// simulated layout application's message catalogue.
bool prepareImportFuzz(const std::string& catalogue);

// Imports data. The first byte chooses the store mode; the library is made afresh every few
// hundred inputs so that it stays small.
ImportRun importFuzzInput(const std::uint8_t* data, std::size_t size);

// Removes the scratch folder.
void finishImportFuzz();

}  // namespace qv::fuzz
