#pragma once
// One fuzz input through the registry file (`Registry`): the bytes are the file; every key
// path it names is read, the unnamed value must read the same as "@", a value is written back,
// and a new value is written and removed again as the peers do when they are installed and
// removed, without changing what any other value reads. Shared by the libFuzzer target and
// the test that replays the kept inputs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::fuzz {

struct RegistryRun {
    std::string problem;  // the first broken promise; empty when there is none
    int keyPaths = 0;     // key paths that hold values
    int values = 0;       // values read and compared
};

RegistryRun registryFuzzInput(const std::uint8_t* data, std::size_t size);

void finishRegistryFuzz();

}  // namespace qv::fuzz
