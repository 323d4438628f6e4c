#pragma once
// One fuzz input through a reader of the design data files (docs/formats.md): the sheet, the
// part type definitions, the board, the ASCII design and the ECO, and through the ECO
// generator's comparison of two ASCII designs. Each checks what the reader promises:
// - a file it accepts is written out in canonical form, and that text reads back into a design
//   that writes the same text again;
// - a file it refuses is refused with a message that names the file and the line.
// Shared by the libFuzzer targets and the test that replays their kept inputs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::fuzz {

struct DesignRun {
    std::string problem;    // the first broken promise; empty when there is none
    bool accepted = false;  // the reader took the file (for deltanet: both designs)
    bool differ = false;    // deltanet: the ECO made holds changes
};

// The names the files are read under, as messages give them.
inline constexpr const char* kFuzzSheetName = "SCH/top.1";
inline constexpr const char* kFuzzPartTypesName = "parttypes.def";
inline constexpr const char* kFuzzBoardName = "top.pcb";
inline constexpr const char* kFuzzAsciiName = "top.asc";
inline constexpr const char* kFuzzEcoName = "top.eco";
// The first line of an ASCII design, as the simulated layout application's catalogue gives it.
inline constexpr const char* kFuzzAsciiFirstLine = "!QVDES-ASCII-DESIGN V1";

DesignRun sheetFuzzInput(const std::uint8_t* data, std::size_t size);
DesignRun partTypesFuzzInput(const std::uint8_t* data, std::size_t size);
DesignRun boardFuzzInput(const std::uint8_t* data, std::size_t size);
DesignRun asciiFuzzInput(const std::uint8_t* data, std::size_t size);
DesignRun ecoFuzzInput(const std::uint8_t* data, std::size_t size);

// Two ASCII designs, the new one and then the old one, the first ending at its "*END*" line.
// When both are read, they are compared with every class of change and the part and
// attribute changes recorded: the comparison either succeeds (its ECO, applied to the old
// design, has been checked by the comparison itself to give the new one) or fails with a
// reason other than that check; the ECO writes and reads back; a design compared with itself
// gives no change. Then the ECO generator's entry point, deltaNet, runs on the two files and
// must agree: its result (refused input, incomparable, no change, the number of changes) and
// the ECO file it writes. `systemDir` holds the layout application's message catalogue; the
// scratch files are made once per process.
DesignRun deltaNetFuzzInput(const std::uint8_t* data, std::size_t size,
                            const std::string& systemDir);

// Removes the scratch files of deltaNetFuzzInput.
void finishDeltaNetFuzz();

}  // namespace qv::fuzz
