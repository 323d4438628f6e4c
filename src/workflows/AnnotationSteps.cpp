/*
 * Supplies steps for the annotation runs: marking progress rows, saving the schematic, fetching
 * the layout's active document and importing files into it. Automation errors caught here become
 * false or a null document, so callers test results. The save and document steps also warn the
 * user, whereas an import hands an exception to the layout client and shows nothing itself for a
 * plain zero result.
 */
#include "workflows/AnnotationSteps.h"

#include "automation/AutomationError.h"
#include "automation/DispatchDriver.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/BoardwrightTable.h"
#include "schematic_client/VDClient.h"
#include "shell/ProgressIndicator.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::workflows {
namespace {

namespace bw = layout_client::bw;
using automation::Dispatch;
using automation::Ptr;

// The shared body of both imports; `method` selects the ASCII or the ECO import. A zero result and
// an exception both give false, but just the exception is reported to the layout client.
bool importInto(layout_client::BWRTClient& layout, const Ptr<Dispatch>& document,
                automation::DispId method, const std::string& path) {
    try {
        return automation::callMethod(document, method, path).asLong() != 0;
    } catch (const automation::AutomationError& error) {
        layout.reportOleException(error);
        return false;
    }
}

}  // namespace

void ProgressSteps::running(int row) {
    indicator_.setRowPicture(row, shell::kBitmapStepRunning);
}

void ProgressSteps::done(int row) {
    indicator_.setRowPicture(row, shell::kBitmapStepDone);
}

void ShowWarning(const std::string& text, const std::string& reason) {
    shell::StdDialog dialog;
    // The reason, when there is one, goes on a second line below the text.
    dialog.DisplayMessage(reason.empty() ? text : text + "\n" + reason, shell::kMsgWarning);
}

bool SaveSchematic(schematic_client::VDClient& schematic) {
    std::string reason;
    try {
        // A zero result falls through to the warning with `reason` still empty, so the user sees
        // just the design's path; an exception adds the editor's description or, when that is
        // empty, the text of its status code.
        if (schematic.saveDesign() != 0) {
            return true;
        }
    } catch (const automation::AutomationError& error) {
        // The editor refused the save (a sheet the user protected, a folder it cannot write):
        // the run stops as for any failed save, with the editor's reason.
        reason = error.description().empty() ? automation::statusText(error.scode())
                                             : error.description();
    }
    ShowWarning(
        shell::FormatAppString(shell::kStrCannotSaveDesign, schematic.schematicPath.c_str()),
        reason);
    return false;
}

Ptr<Dispatch> ActiveLayoutDocument(layout_client::BWRTClient& layout) {
    if (!layout.connected) {
        ShowWarning(kLayoutNotConnected);
        return {};
    }
    Ptr<Dispatch> document;
    try {
        document = layout.application().getObject(bw::kAppActiveDocument);
    } catch (const automation::AutomationError& error) {
        layout.reportOleException(error);
        // The connection was up on entry, so if `connected` is false now it was lost meanwhile,
        // and the warning says so instead of blaming a missing design. The flag is read after
        // reportOleException for that reason.
        ShowWarning(layout.connected ? kNoLayoutDesign : kLayoutNotConnected, error.description());
        return {};
    }
    // The call can also succeed without an object. The user is warned and the null pointer
    // returned, so one test by the caller covers every failure.
    if (!document) {
        ShowWarning(kNoLayoutDesign);
    }
    return document;
}

bool ImportAsciiInto(layout_client::BWRTClient& layout, const Ptr<Dispatch>& document,
                     const std::string& path) {
    return importInto(layout, document, bw::kDocImportAscii, path);
}

bool ImportEcoInto(layout_client::BWRTClient& layout, const Ptr<Dispatch>& document,
                   const std::string& path) {
    return importInto(layout, document, bw::kDocImportEco, path);
}

}  // namespace qv::workflows
