/*
 * Plays the user's part in the two annotation dialogs by writing the request's choices into the
 * dialog's model. An option missing from the request leaves the model's value alone. The resulting
 * state is printed before okEnabled is tested, so a run refused there still shows what was
 * selected. A refusal stores its reason and returns false, and the sheet run reads refusal() once
 * the command returns.
 */
#include "FlowWindow.h"

#include <ostream>

#include "app/AnnotationDialogs.h"

namespace qv::qvflow {

namespace {

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

}  // namespace

bool FlowWindow::refuse(std::string why) {
    refusal_ = std::move(why);
    return false;
}

template <class Dialog>
bool FlowWindow::setNetlistAndRules(Dialog& model) {
    // The netlist box goes first because designRulesEnabled is read below, after updateEnabling
    // has seen the new value. Turning design rules off skips that test and is accepted even while
    // the box is disabled.
    if (request_.passNetlist) {
        model.passNetlist = *request_.passNetlist;
        model.updateEnabling();
    }
    if (request_.passDesignRules) {
        if (*request_.passDesignRules && !model.designRulesEnabled) {
            return refuse("\"Design Rules\" needs \"Parts, Netlist, Attributes\" (--netlist)");
        }
        model.passDesignRules = *request_.passDesignRules;
        model.updateEnabling();
    }
    return true;
}

bool FlowWindow::runForwardDialog(app::ForwardDialogModel& model) {
    if (request_.designMode) {
        // A designMode of 1 selects "Create PCB" and any other value "Update PCB"; only the latter
        // can be refused.
        bool create = *request_.designMode == 1;
        if (!create && !model.updatePcbEnabled) {
            return refuse("\"Update PCB\" is not offered: there is no board to update");
        }
        model.createPcb = create;
    }
    // Each box as a click sets it, so that the enabling rules follow every change.
    if (!setNetlistAndRules(model)) {
        return false;
    }
    if (request_.passLibraryParts) {
        model.passLibraryParts = *request_.passLibraryParts;
        model.updateEnabling();
    }
    *err_ << "qvflow: Forward Annotation: " << (model.createPcb ? "Create PCB" : "Update PCB")
          << "; Parts, Netlist, Attributes: " << yesNo(model.passNetlist)
          << "; Design Rules: " << yesNo(model.passDesignRules)
          << "; Library Parts: " << yesNo(model.passLibraryParts) << '\n';
    err_->flush();
    if (!model.okEnabled) {
        return refuse(
            "nothing to pass: check at least one of --netlist, --rules, "
            "--library-parts");
    }
    // False when the layout application could not be connected: the dialog would stay open,
    // and here it is cancelled.
    return model.ok();
}

bool FlowWindow::runBackwardDialog(app::BackwardDialogModel& model) {
    if (request_.ecoSource) {
        // Here 1 means the existing ECO file; any other value asks for the comparison, which the
        // model must offer.
        bool existing = *request_.ecoSource == 1;
        if (!existing && !model.netlistComparisonEnabled) {
            return refuse(
                "\"Create ECO file using Netlist comparison\" is not offered: no "
                "board is named");
        }
        model.useExistingEco = existing;
    }
    if (!setNetlistAndRules(model)) {
        return false;
    }
    *err_ << "qvflow: Backward Annotation: "
          << (model.useExistingEco ? "Use existing ECO file"
                                   : "Create ECO file using Netlist comparison")
          << "; Parts, Netlist, Attributes: " << yesNo(model.passNetlist)
          << "; Design Rules: " << yesNo(model.passDesignRules) << '\n';
    err_->flush();
    if (!model.okEnabled) {
        return refuse("nothing to pass: check --netlist or --rules");
    }
    // A false from ok() leaves refusal_ empty, so the sheet run does not take it for a refusal.
    return model.ok();
}

}  // namespace qv::qvflow
