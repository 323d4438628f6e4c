// Backward annotation: an ECO of the board's changes (the layout application's own, or one made
// by comparing the netlists), the board exported for the backward netlister, the netlister run
// on the schematic, and the schematic reloaded.

#include <optional>
#include <string>

#include "layout_client/BWRTClient.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "schematic_client/VDClient.h"
#include "shell/Desktop.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"
#include "workflows/Annotation.h"
#include "workflows/AnnotationSteps.h"
#include "workflows/OutsideTools.h"
#include "workflows/WorkflowHost.h"
#include "workflows/WorkingFiles.h"

namespace qv::workflows {

namespace {
constexpr const char* kEmptyEco = "*QVECO* V1\n*FROM* Boardwright\n*TO* ViewDraw\n*END*\n";
constexpr const char* kEcoFilter = "Boardwright ECO Files (*.eco)|*.eco|All Files (*.*)|*.*||";
}

int ChooseEcoFile(WorkflowHost& host, std::string& path) {
    platform::PathParts board = platform::splitPath(host.layout().pcbPath);
    path = platform::makePath(board.drive, board.dir, board.base, ".eco");
    if (platform::fileExists(path)) {
        return 1;
    }
    shell::StdDialog dialog;
    if (dialog.AskYesNo(shell::FormatAppString(shell::kStrUsePreviousFile, path.c_str())) !=
        shell::kAnswerYes) {
        return 0;
    }
    // Not the prompts that remember a folder per extension: this one starts at the board.
    shell::FilePromptRequest prompt;
    prompt.filter = kEcoFilter;
    prompt.fileName = path;
    prompt.hideReadOnly = true;
    prompt.overwritePrompt = true;
    std::optional<std::string> chosen = shell::currentDesktop().openFile(prompt);
    if (!chosen || chosen->empty()) {
        return 0;
    }
    path = *chosen;
    return 1;
}

int RunBackwardAnnotation(WorkflowHost& host, const BackwardOptions& options,
                          shell::ProgressIndicator& progress) {
    if (!options.passNetlist) {
        return 1;
    }
    ProgressSteps steps(progress);
    layout_client::BWRTClient& layout = host.layout();
    schematic_client::VDClient& schematic = host.schematic();
    if (!ActiveLayoutDocument(layout)) {
        return 0;
    }
    if (!SaveSchematic(schematic)) {
        return 0;
    }

    const std::string ascii = WorkingFile(schematic, ".asc");
    const std::string eco = WorkingFile(schematic, ".eco");
    std::optional<std::string> exported =
        FreeFileName(layout.pcbPath, ".asc", kLayoutExportPurpose);
    if (!exported) {
        return 0;
    }
    platform::deleteFile(ascii);
    platform::deleteFile(*exported);
    // The export is compared and copied to the working file; it is of no use after the run.
    ScratchFiles scratch;
    scratch.add(*exported);

    int row = 0;
    if (options.ecoSource != kNetlistComparison) {
        std::string chosen;
        if (ChooseEcoFile(host, chosen) == 0) {
            return 0;
        }
        if (chosen != eco && !platform::copyFile(chosen, eco, true)) {
            shell::ShowMessage(shell::kStrEcoExportFailed, shell::kMsgWarning);
            return 0;
        }
    } else {
        steps.running(0);
        if (RunForwardNetlister(host, true) == 0) {
            return 0;
        }
        steps.done(0);
        steps.running(1);
        if (ExportLayoutAscii(host, *exported, kExportCompared) == 0) {
            return 0;
        }
        steps.done(1);
        steps.running(2);
        if (GenerateEco(host, *exported, 0, false, false) < 0) {
            return 0;
        }
        // Designs that do not differ give no ECO; the backward netlister still runs (it renews
        // the cross reference and carries the rules), on an ECO without changes.
        if (!platform::fileExists(eco) && !platform::writeFile(eco, kEmptyEco)) {
            shell::ShowMessage(shell::kStrEcoExportFailed, shell::kMsgWarning);
            return 0;
        }
        steps.done(2);
        row = 3;
    }

    steps.running(row);
    int mask = options.passDesignRules ? kExportWithRules : kExportForDevezu;
    if (ExportLayoutAscii(host, *exported, mask) == 0) {
        return 0;
    }
    steps.done(row);
    if (!platform::copyFile(*exported, ascii, true)) {
        shell::ShowMessage(shell::kStrCannotCopyAscii, shell::kMsgWarning);
        return 0;
    }
    steps.running(row + 1);
    if (RunBackwardNetlister(host) == 0) {
        return 0;
    }
    steps.done(row + 1);
    // The schematic on disk is already right; a reload that fails leaves only the editor's view
    // behind, so the run still counts as done.
    if (schematic.reloadDesign() == 0) {
        shell::ShowMessage(shell::kStrCannotReloadDesign, shell::kMsgWarning);
    }
    return 1;
}

}  // namespace qv::workflows
