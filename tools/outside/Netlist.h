#pragma once
// The netlist of a schematic design, as ZODEZU writes it into the ASCII design file and as the
// cross reference describes it (docs/formats.md, "ZODEZU").

#include <string>
#include <vector>

#include "designdata/AsciiDesign.h"
#include "designdata/PartTypeDefinitions.h"
#include "designdata/SchematicProject.h"
#include "outside/ProblemReport.h"

namespace qv::outside {

// The part type of the ASCII design file made from a definition.
designdata::AsciiPartType asciiPartType(const designdata::PartTypeDefinition& definition);

// The design as an ASCII design (units mils, no rules; the caller sets them):
//  - part types: those the design uses, in the order of first use;
//  - parts: one component per reference designator, in the order of first appearance (sheet
//    by sheet), with the decal of its instances' DECAL attribute or else the part type's first;
//  - nets: every net of the sheets, by name across sheets, in the order of first appearance
//    (a net known only by a label on a segment without pins is a net too), its pins in sheet
//    and segment order; then each component's signal pins on the net of the signal's name,
//    which is added at the end when the sheets have no such net;
//  - attributes: the instances' attributes but DECAL, per component, in the order of first
//    appearance.
// The project has passed readProject's checks. Problems go to `report`: DECAL attributes that
// differ between the instances of one component are errors, other differing attribute values
// and nets without any pin are warnings. The sections of the result are part types, parts, nets
// and attributes.
designdata::AsciiDesign netlistProject(const designdata::SchematicProject& project,
                                       ProblemReport& report);

// The decal of a reference designator as the netlist gives it (instance DECAL attribute, else
// the part type's first decal); empty when the design has no such component.
std::string decalOf(const designdata::SchematicProject& project, const std::string& refdes);

}  // namespace qv::outside
