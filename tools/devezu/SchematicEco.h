#pragma once
// What DEVEZU makes of an ECO in the schematic: the changes engineers need back from the board
// (reference designator renames, part type and decal changes, gate and pin swaps, attributes),
// made on every instance of the component concerned (docs/formats.md, "DEVEZU").

#include <string>

#include "designdata/Eco.h"
#include "designdata/SchematicProject.h"
#include "outside/ProblemReport.h"

namespace qv::devezu {

// Applies the changes of `eco` that the schematic can take to `project.design`, in order.
// Changes it cannot take (components, nets and connections added or removed, nets renamed)
// are warnings, and so are later changes of a component that only the board has; PLACE and
// UNPLACE are passed over. A change that does not fit the schematic (an unknown component, a
// name taken, a swap the part type does not allow, a part type without the instances' pins)
// is an error. False after an error; the design is then as it was.
bool applyEcoToSchematic(designdata::SchematicProject& project, const designdata::Eco& eco,
                         const std::string& ecoFile, outside::ProblemReport& report);

}  // namespace qv::devezu
