#pragma once
// The design's part types as a version 3 TROX ASCII part types file ("<design>.p"), in the form
// the library import reads without a problem (docs/formats.md, "ZODEZU").

#include <string>
#include <vector>

#include "designdata/PartTypeDefinitions.h"
#include "outside/ProblemReport.h"

namespace qv::outside {

inline constexpr const char* kTroxPartTypesHeader = "*TROX-LIBRARY-PART-TYPES-V3";

// The file's text. Each item is checked by reading it back as the import does; a part type
// the file cannot carry as it stands (a name with a blank, longer than the library holds, pin
// numbers the library cannot number, gates the import refuses, ...) is an error in `report`,
// worded with the import's message from the catalogue at `cataloguePath` when it is the
// import that would refuse it. An attribute the file cannot carry as it stands (a value that
// begins or ends with a blank, more than 127 attributes) is left out with a warning. Part type
// names that only differ in case are one part type in a library: a warning.
std::string writeTroxPartTypes(const std::vector<const designdata::PartTypeDefinition*>& partTypes,
                               const std::string& cataloguePath, ProblemReport& report);

}  // namespace qv::outside
