#pragma once
// A schematic project of a given size for the forward annotation benchmark, in our sheet and
// part type formats (docs/formats.md): part types of the shapes a board is made of (quad and
// hex logic with swappable gates, duals, two-pin parts, connectors and single-gate parts of 3
// to 40 pins), components spread over the sheets with the gates of a few on another sheet than
// the rest, and nets of 2 to 5 pins per sheet, fifty of them joined across the sheets by their
// names, plus the supply nets VCC and GND on every sheet.

#include <string>

namespace qv::bench {

struct DesignShape {
    int components = 2000;
    int partTypes = 200;
    int sheets = 4;
    unsigned seed = 20261216;
};

struct GeneratedDesign {
    int instances = 0;
    int pins = 0;  // pins on the sheets' nets
    int nets = 0;  // net blocks written, over all sheets
};

// Writes SCH/<design>.<n>, parttypes.def and forward.cfg into `folder` (made when missing).
// False when a file cannot be written.
bool writeProject(const std::string& folder, const std::string& design, const DesignShape& shape,
                  GeneratedDesign& made);

}  // namespace qv::bench
