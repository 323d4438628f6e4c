/*
 * Moves the annotation choices between the application object's stored integers and the workflows.
 * In each model, initialize() loads the settings into booleans, updateEnabling() settles the
 * dependent box and OK, and options() turns the booleans back into the workflow's constants for
 * ok() to run with. Nothing is written to the application object before ok(), so a dialog left
 * without it changes no setting. Both ok() methods run through one helper that supplies the
 * progress indicator, and they keep the workflow's return value in result.
 */
#include "app/AnnotationDialogs.h"

#include <memory>

#include "app/CQuorvaneApp.h"
#include "layout_client/BWRTClient.h"
#include "platform/Files.h"
#include "shell/Desktop.h"
#include "shell/ProgressIndicator.h"
#include "shell/WaitCursor.h"

namespace qv::app {

namespace {

// The progress window and the wait cursor around one run, as both dialogs' OK do it.
template <class Run>
int runBehindProgress(const shell::ProgressLabels& labels, Run run) {
    std::unique_ptr<shell::ProgressIndicator> progress =
        shell::currentDesktop().createProgressIndicator();
    shell::NoProgressIndicator none;
    // The desktop may hand back no indicator; the stack object then stands in, so the workflow
    // gets a valid reference either way.
    shell::ProgressIndicator& indicator = progress ? *progress : none;
    // Lives until run has returned or thrown, and as the last local declared it is destroyed
    // before the progress window.
    shell::WaitCursor wait;
    shell::FillProgressLabels(indicator, labels);
    return run(indicator);
}

}  // namespace

ForwardDialogModel::ForwardDialogModel(CQuorvaneApp& app) : app_(app) {}

void ForwardDialogModel::initialize() {
    updatePcbEnabled = true;
    // Any stored number other than kUpdatePcb selects "Create PCB", so an odd value in the
    // settings file still checks one button.
    createPcb = app_.forwardDesignMode != workflows::kUpdatePcb;
    const layout_client::BWRTClient& layout = app_.layout();
    // Nothing to update: no board named, or one that is neither open nor on disk.
    if (layout.pcbPath.empty() ||
        (layout.connected != 1 && !platform::fileExists(layout.pcbPath))) {
        // Overrides the stored mode in the dialog alone; the setting itself changes when ok()
        // writes createPcb back.
        createPcb = true;
        updatePcbEnabled = false;
    }
    passNetlist = app_.forwardPassNetlist != 0;
    passDesignRules = app_.forwardPassDesignRules != 0;
    passLibraryParts = app_.forwardPassLibraryParts != 0;
    // Comes last because it works on the boxes just loaded: stored settings of netlist 0 and
    // design rules 1 end with design rules cleared.
    updateEnabling();
}

void ForwardDialogModel::updateEnabling() {
    designRulesEnabled = passNetlist;
    if (!passNetlist) {
        // The tick is dropped, not remembered: checking the netlist box again leaves design rules
        // off. It must go before OK is worked out, or design rules alone would enable OK.
        passDesignRules = false;
    }
    okEnabled = passNetlist || passDesignRules || passLibraryParts;
}

workflows::ForwardOptions ForwardDialogModel::options() const {
    workflows::ForwardOptions options;
    options.designMode = createPcb ? workflows::kCreatePcb : workflows::kUpdatePcb;
    options.passNetlist = passNetlist;
    options.passDesignRules = passDesignRules;
    options.passLibraryParts = passLibraryParts;
    options.libraryName = app_.libraryName();
    options.libraryPartOverwriteFlag = app_.libraryPartOverwriteMode;
    return options;
}

bool ForwardDialogModel::ok() {
    // The choices are kept even when the connection below fails.
    app_.forwardDesignMode = createPcb ? workflows::kCreatePcb : workflows::kUpdatePcb;
    app_.forwardPassNetlist = passNetlist ? 1 : 0;
    app_.forwardPassDesignRules = passDesignRules ? 1 : 0;
    app_.forwardPassLibraryParts = passLibraryParts ? 1 : 0;

    layout_client::BWRTClient& layout = app_.layout();
    if (layout.connected != 1) {
        // connect() reports failure as 0. The connected flag is set here after a success, so a
        // later ok() goes straight to the run.
        if (layout.connect() == 0) {
            return false;
        }
        layout.connected = 1;
    }
    // One snapshot feeds both the labels and the run. The lambda may capture it by reference
    // because the helper calls it before returning.
    const workflows::ForwardOptions chosen = options();
    shell::ForwardLabelOptions labels{chosen.passLibraryParts, chosen.passNetlist,
                                      chosen.designMode, chosen.passDesignRules};
    result = runBehindProgress(shell::ForwardProgressLabels(labels),
                               [&](shell::ProgressIndicator& progress) {
                                   return workflows::RunForwardAnnotation(app_.workflowHost(),
                                                                          chosen, progress);
                               });
    return true;
}

BackwardDialogModel::BackwardDialogModel(CQuorvaneApp& app) : app_(app) {}

void BackwardDialogModel::initialize() {
    netlistComparisonEnabled = !app_.layout().pcbPath.empty();
    // Without a board path there is nothing to compare with, so the existing ECO file is chosen
    // whatever the setting says.
    useExistingEco =
        !netlistComparisonEnabled || app_.backwardEcoSource != workflows::kNetlistComparison;
    passNetlist = app_.backwardPassNetlist != 0;
    passDesignRules = app_.backwardPassDesignRules != 0;
    updateEnabling();
}

void BackwardDialogModel::updateEnabling() {
    designRulesEnabled = passNetlist;
    if (!passNetlist) {
        passDesignRules = false;
    }
    // Design rules were cleared above if the netlist is off, so in effect OK follows the netlist
    // box.
    okEnabled = passNetlist || passDesignRules;
}

workflows::BackwardOptions BackwardDialogModel::options() const {
    workflows::BackwardOptions options;
    options.ecoSource = useExistingEco ? workflows::kExistingEco : workflows::kNetlistComparison;
    options.passNetlist = passNetlist;
    options.passDesignRules = passDesignRules;
    return options;
}

bool BackwardDialogModel::ok() {
    const workflows::BackwardOptions chosen = options();
    app_.backwardEcoSource = chosen.ecoSource;
    app_.backwardPassNetlist = passNetlist ? 1 : 0;
    app_.backwardPassDesignRules = passDesignRules ? 1 : 0;
    shell::BackwardLabelOptions labels{chosen.passNetlist, chosen.ecoSource};
    result = runBehindProgress(shell::BackwardProgressLabels(labels),
                               [&](shell::ProgressIndicator& progress) {
                                   return workflows::RunBackwardAnnotation(app_.workflowHost(),
                                                                           chosen, progress);
                               });
    // True whatever the run returned; a caller that wants the outcome reads result.
    return true;
}

}  // namespace qv::app
