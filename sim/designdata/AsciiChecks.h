#pragma once
// The checks an ASCII design or board passes before it is used or written.

#include <string_view>

#include "designdata/AsciiDesign.h"
#include "designdata/Result.h"

namespace qv::designdata {

// Rules lines without line breaks and with their inner braces balanced; part types as for the
// part type definitions (unique names, 1 to 16 decals without ":", at most 26 gates, swap codes
// 0 to 255, unique pin numbers without "."; gates of one nonzero swap type with equal pin
// counts); reference designators and net names unique and not empty; with the parts section,
// placements, net pins and attributes only of known components; with the part types section,
// every component's part type defined and every net pin a pin of it; no pin on two nets (or
// twice on one); at most one placement per component, rotations from 0 to below 360; one
// value per component attribute. Messages name `fileName` and the line of the fault.
Result<void> validateAsciiDesign(const AsciiDesign& design, std::string_view fileName);

}  // namespace qv::designdata
