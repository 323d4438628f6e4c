#pragma once
// The logic of the "Forward Annotation" and "Backward Annotation" dialogs: their controls'
// state initialised from the settings, the enabling rules of their check boxes, and what OK
// does (store the options, connect the layout application when needed, run the workflow behind
// the progress window). The Qt dialogs show this state and forward every click here.

#include "workflows/Annotation.h"

namespace qv::app {

class CQuorvaneApp;

class ForwardDialogModel {
  public:
    explicit ForwardDialogModel(CQuorvaneApp& app);

    // Radio buttons "Create PCB" / "Update PCB" (one is checked).
    bool createPcb = true;
    bool updatePcbEnabled = true;
    // Check boxes "Parts, Netlist, Attributes", "Design Rules", "Library Parts".
    bool passNetlist = false;
    bool passDesignRules = false;
    bool designRulesEnabled = true;
    bool passLibraryParts = false;
    bool okEnabled = false;

    // The workflow's result: 0 until a run succeeds.
    int result = 0;

    // The controls from the settings; "Create PCB" forced when there is no board to update.
    void initialize();
    // After a click on any check box: "Design Rules" follows "Parts, Netlist, Attributes", OK
    // needs one box checked.
    void updateEnabling();
    // The choices as the workflow takes them (with the library settings).
    workflows::ForwardOptions options() const;
    // OK: false when the dialog stays open (the layout application could not be connected);
    // true when it closes, after the run.
    bool ok();

  private:
    CQuorvaneApp& app_;
};

class BackwardDialogModel {
  public:
    explicit BackwardDialogModel(CQuorvaneApp& app);

    // Radio buttons "Use existing ECO file" / "Create ECO file using Netlist comparison".
    bool useExistingEco = true;
    bool netlistComparisonEnabled = true;
    // Check boxes "Parts, Netlist, Attributes" and "Design Rules".
    bool passNetlist = false;
    bool passDesignRules = false;
    bool designRulesEnabled = true;
    bool okEnabled = false;

    int result = 0;

    void initialize();
    void updateEnabling();
    workflows::BackwardOptions options() const;
    // OK: stores the options and runs; the dialog then closes.
    bool ok();

  private:
    CQuorvaneApp& app_;
};

}  // namespace qv::app
