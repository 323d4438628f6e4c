#pragma once
// What the layout application's ASCII import does to the open board (docs/formats.md,
// "Import"), as one transaction.

#include "designdata/AsciiDesign.h"
#include "designdata/Result.h"

namespace qv::designdata {

// Applies the sections `file` holds to `board`: the rules replace the board's; part types are
// added or replace those of the same name; the parts make the board's components exactly the
// file's (placement kept for a component that keeps its name, new ones unplaced, unless the
// file's placement says otherwise; attributes and net pins of removed components dropped);
// the nets replace the board's; the attributes replace those of the components they name.
// A board without components and nets takes the file's units; otherwise they must agree.
// The result must pass validateAsciiDesign; on any error the board is left as it was and the
// message says why.
Result<void> importIntoBoard(AsciiDesign& board, const AsciiDesign& file);
// The same, taking what it keeps of the file's objects instead of copies.
Result<void> importIntoBoard(AsciiDesign& board, AsciiDesign&& file);

// Sets every `line` member to 0: the objects no longer stand where a file had them.
void forgetLines(AsciiDesign& design);

}  // namespace qv::designdata
