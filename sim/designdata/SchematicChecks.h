#pragma once
// The checks a schematic design passes before it is used or written: those of docs/formats.md,
// "Sheet file". Messages name the sheet file and line of the fault (the file alone for objects
// made in code).

#include <string_view>

#include "designdata/PartTypeDefinitions.h"
#include "designdata/Result.h"
#include "designdata/SchematicDesign.h"

namespace qv::designdata {

// A design name that makes a file name within SCH/: not empty, no "/", "\", NUL or line feed,
// not "." or "..".
bool isDesignName(std::string_view name);

// True for "$<sheet>I<n>" with decimal numbers without leading zeros; `sheet` gets the first.
bool isInstanceIdForm(std::string_view id, int& sheet);

// The design on its own: at least one sheet; instance ids of the $<sheet>I<n> form with their
// sheet's number and unique in the design; non-empty names; attribute names and pin numbers
// unique within an instance; one part type per reference designator, no gate of it used twice
// and no pin number used by two of its instances; net names unique on a sheet; every CONN on
// an instance pin of its sheet, every pin on at most one segment; a label naming one net.
Result<void> validateDesign(const SchematicDesign& design);

// The design against the project's part types: every part type defined, the gate "-" for a
// part type of at most one gate and a letter of an existing gate otherwise, and the pin numbers
// of each instance those of its gate (in any order: pin swaps reorder them).
Result<void> checkDesignPartTypes(const SchematicDesign& design,
                                  const PartTypeDefinitions& partTypes);

}  // namespace qv::designdata
