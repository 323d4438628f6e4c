#pragma once
// One fuzz input through the initialization file reader (`Profile`): the bytes are the file;
// its sections and keys are read, a key is written back with its own value, a new key is
// written and deleted again, and every value read before must read the same afterwards.
// Shared by the libFuzzer target and the test that replays the kept inputs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::fuzz {

struct ProfileRun {
    std::string problem;  // the first broken promise; empty when there is none
    int sections = 0;     // named sections that hold keys
    int values = 0;       // values read and compared
};

ProfileRun profileFuzzInput(const std::uint8_t* data, std::size_t size);

void finishProfileFuzz();

}  // namespace qv::fuzz
