#pragma once
// One fuzz input through the cross reference reader: the bytes are loaded as a ".PXR" file
// into a table that keeps the memory of every earlier input (as the program's table does from
// one netlister run to the next) and into a fresh one, and the two tables are checked against
// what the reader promises. Shared by the libFuzzer target and the test that replays the kept
// inputs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::fuzz {

struct CrossTableRun {
    std::string problem;  // the first broken promise; empty when there is none
    std::size_t layoutEntries = 0;
    std::size_t schematicEntries = 0;
};

CrossTableRun crossTableFuzzInput(const std::uint8_t* data, std::size_t size);

// Removes the scratch file and the tables.
void finishCrossTableFuzz();

}  // namespace qv::fuzz
