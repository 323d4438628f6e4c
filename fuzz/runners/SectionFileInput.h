#pragma once
// One fuzz input through everything that opens a library section file: the bytes are the
// file. `qvlib check` and `qvlib list` read it as an image; the engine opens it (exclusive or
// shared, with or without a page cache, as the header's reserved bytes choose), reads the
// header, finds every listed key and a few that are not there, reads the bodies, and where it
// may write, inserts, replaces and deletes a key of its own. Every result must be one of the
// engine's codes; a file that `qvlib check` accepts must answer exactly as its image says and
// must still pass the check, with the same entries and bodies, after the engine's changes.
// Shared by the libFuzzer target and the test that replays the kept inputs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::fuzz {

struct SectionFileRun {
    std::string problem;   // the first broken promise; empty when there is none
    bool valid = false;    // `qvlib check` says "ok"
    int found = 0;         // listed entries the engine found by their keys
    bool changed = false;  // the engine's insert, replace and delete all succeeded
};

SectionFileRun sectionFileFuzzInput(const std::uint8_t* data, std::size_t size);

// Closes every handle and removes the scratch file.
void finishSectionFileFuzz();

}  // namespace qv::fuzz
