#pragma once
// One sheet file of a schematic design: reading its text into a Sheet and writing a sheet back
// in canonical form (docs/formats.md, "Sheet file").

#include <string>
#include <string_view>

#include "designdata/Result.h"
#include "designdata/SchematicDesign.h"

namespace qv::designdata {

inline constexpr std::string_view kSheetHeader = "*QVSCH-SHEET* V1";

// "SCH/<design>.<number>": the sheet's file within the project folder, and its name in messages.
std::string sheetFileName(std::string_view design, int number);

// Reads the text of sheet `number` of `design`. This checks the file's own form: its first
// line, the DESIGN and SHEET lines against the file name, keywords and their words, blocks
// closed by END. validateDesign checks the design the sheets make together.
Result<Sheet> parseSheet(std::string_view text, std::string_view design, int number);

// The text of sheet `number` (1 for the first; an empty sheet when there is no such sheet).
std::string writeSheet(const SchematicDesign& design, int number);

}  // namespace qv::designdata
