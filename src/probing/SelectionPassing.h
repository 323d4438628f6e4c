#pragma once
// Cross-probing: a selection made in one tool is selected in the other, its names translated
// through the cross reference table. Each pass sets the in-progress flag of the tool it
// selects in for exactly the calls that change that tool's selection, so the event the tool
// fires back is turned away and a pass never starts the opposite one.

#include "probing/ProbeContext.h"

namespace qv::probing {

// The schematic editor's Select event, with its parameter: the schematic selection is read
// and listed, and selected in the layout application when that direction is on and the layout
// client is connected.
void SchematicToLayoutPass(ProbeContext& context, int parameter);

// The layout application's SelectionChange event: the layout selection is read and listed, and
// selected in the schematic editor when that direction is on.
void LayoutToSchematicPass(ProbeContext& context);

// Sets one of the in-progress flags for the lifetime of the object.
class InProgress {
  public:
    using Setter = void (ProbeContext::*)(int);
    InProgress(ProbeContext& context, Setter setter) : context_(context), setter_(setter) {
        (context_.*setter_)(1);
    }
    ~InProgress() { (context_.*setter_)(0); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

  private:
    ProbeContext& context_;
    Setter setter_;
};

}  // namespace qv::probing
