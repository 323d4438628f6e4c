#pragma once
// The ECO generator's entry point, with the argument list Quorvane builds:
//   0  the layout application's system folder (its message catalogue gives the ASCII design
//      file's first line)
//   1  the new netlist, 2 the old netlist (ASCII design or board files), 3 the ECO file
//   then, in any order: -d<difference report> -n<new design's tool> -o<old design's tool>
//   -e<error file> -u<net for unconnected pins> -r[p][a] -a<classes: PCB,PART,NET,PIN>
// The ECO turns the old design into the new one (docs/formats.md, "deltaNet").

#include <cstdint>

namespace qv::deltanet {

// Results below 0.
inline constexpr std::int16_t kResultArguments = -1;     // an argument is missing or wrong
inline constexpr std::int16_t kResultCatalogue = -2;     // no usable message catalogue
inline constexpr std::int16_t kResultInput = -3;         // a netlist cannot be read
inline constexpr std::int16_t kResultIncomparable = -4;  // the designs cannot be compared
inline constexpr std::int16_t kResultOutput = -5;        // an output file cannot be written
inline constexpr std::int16_t kResultInternal = -6;      // the ECO made fails its own check

// Below 0 on an error (the error file says why; no ECO and no report are written), 0 when the
// designs do not differ in what is compared (only the error file is written), otherwise the
// number of changes in the ECO written (at most 32767). The error file, when named, is
// written in every case.
std::int16_t runDeltaNet(int argc, char** argv);

}  // namespace qv::deltanet
