#pragma once
// Applying an ECO to an ASCII design or board, as the layout application's ECO import does.

#include "designdata/AsciiDesign.h"
#include "designdata/Eco.h"
#include "designdata/Result.h"

namespace qv::designdata {

// Applies every change in order, each checked against the design as the earlier ones left it
// (docs/formats.md, "ECO file"): names that must exist do and new names are free, a CONNECT
// pin is a pin of the component's part type and on no net, a DISCONNECT pin is on that net,
// SWAPPIN exchanges two pins of one gate with the same nonzero pin swap code, SWAPGATE two
// gates of the same nonzero swap type and pin count, CHGPART only to a part type with the same
// pin numbers. The design needs its part types, parts and nets sections. On the first change
// that does not fit, the design is left as it was and the message names the ECO line and the
// fault ("line 7: SWAPPIN U1.1 U1.3: ...").
Result<void> applyEco(AsciiDesign& design, const Eco& eco);

}  // namespace qv::designdata
