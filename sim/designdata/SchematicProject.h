#pragma once
// A schematic project folder (docs/formats.md, "Schematic project"): its designs' sheet files
// under SCH/ and its part type definitions file.

#include <string>
#include <string_view>

#include "designdata/PartTypeDefinitions.h"
#include "designdata/Result.h"
#include "designdata/SchematicDesign.h"

namespace qv::designdata {

struct SchematicProject {
    SchematicDesign design;
    PartTypeDefinitions partTypes;
};

// The full path of sheet `number` of `design` in `projectDir`.
std::string sheetPath(const std::string& projectDir, std::string_view design, int number);

// Reads SCH/<design>.1, .2, ... up to the first number without a file and checks the design
// (validateDesign). Fails when there is no sheet 1.
Result<SchematicDesign> readDesign(const std::string& projectDir, std::string_view design);

// Reads and checks <projectDir>/parttypes.def.
Result<PartTypeDefinitions> readPartTypeDefinitions(const std::string& projectDir);

// Both of the above, and the design checked against the part types (checkDesignPartTypes).
Result<SchematicProject> readProject(const std::string& projectDir, std::string_view design);

// Checks the design, then writes each sheet (creating SCH/ when needed) and removes the files
// of sheets beyond the last (which would otherwise be read as part of the design). A design
// that fails the checks is not written at all.
Result<void> saveDesign(const std::string& projectDir, const SchematicDesign& design);

// Checks the definitions and writes <projectDir>/parttypes.def.
Result<void> savePartTypeDefinitions(const std::string& projectDir,
                                     const PartTypeDefinitions& definitions);

}  // namespace qv::designdata
