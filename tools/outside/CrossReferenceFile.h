#pragma once
// The cross reference file "<design>.PXR" as Quorvane's cross reference table reads it: a Net
// section of "layout-net schematic-net" lines and a Pin section that names, per component, each
// of its symbol instances and each instance's pins with their layout nets.

#include <string>

#include "designdata/AsciiDesign.h"
#include "designdata/SchematicDesign.h"
#include "outside/ProblemReport.h"

namespace qv::outside {

// A name as a word of the file: bare when it is only ASCII letters and digits, else quoted.
std::string crossReferenceWord(const std::string& name);

// The file's text for `design` and its netlist (netlistProject). Names the file cannot carry
// (a double quote in a name, a section's end marker inside a name of that section, a ")" in a
// reference designator, which would close its level) are errors in `report`.
std::string writeCrossReference(const designdata::SchematicDesign& design,
                                const designdata::AsciiDesign& netlist, ProblemReport& report);

}  // namespace qv::outside
