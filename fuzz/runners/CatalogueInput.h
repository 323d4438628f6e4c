#pragma once
// One fuzz input through the message catalogue reader: the bytes are the catalogue file in
// the layout application's system directory, loaded as at start-up and then asked for the
// texts of the numbers its records name and of numbers next to them. Shared by the libFuzzer
// target and the test that replays the kept inputs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::fuzz {

struct CatalogueRun {
    std::string problem;  // the first broken promise; empty when there is none
    bool loaded = false;
    int textsCompared = 0;  // records whose text was checked against the file's bytes
};

CatalogueRun catalogueFuzzInput(const std::uint8_t* data, std::size_t size);

// Closes the catalogue, forgets the configuration file and removes the scratch folder.
void finishCatalogueFuzz();

}  // namespace qv::fuzz
