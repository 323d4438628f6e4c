// Forward annotation: the schematic netlisted by the forward netlister, its part types loaded
// into the target library, and the design either imported whole into the board or applied to it
// as an ECO.

#include <optional>
#include <string>

#include "layout_client/BWRTClient.h"
#include "libimport/LibraryPartsImport.h"
#include "platform/Files.h"
#include "schematic_client/VDClient.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"
#include "workflows/Annotation.h"
#include "workflows/AnnotationSteps.h"
#include "workflows/OutsideTools.h"
#include "workflows/WorkflowHost.h"
#include "workflows/WorkingFiles.h"

namespace qv::workflows {

int RunForwardAnnotation(WorkflowHost& host, const ForwardOptions& options,
                         shell::ProgressIndicator& progress) {
    ProgressSteps steps(progress);
    layout_client::BWRTClient& layout = host.layout();
    schematic_client::VDClient& schematic = host.schematic();
    automation::Ptr<automation::Dispatch> document = ActiveLayoutDocument(layout);
    if (!document) {
        return 0;
    }
    // A target library that cannot take the part types (not in the list, protected, cut
    // short) is refused before anything runs: nothing is netlisted, stored or imported.
    if (options.passLibraryParts && libimport::CheckLibraryTarget(options.libraryName) == 0) {
        return 0;
    }

    steps.running(0);
    if (!SaveSchematic(schematic)) {
        return 0;
    }
    const std::string ascii = WorkingFile(schematic, ".asc");
    const std::string eco = WorkingFile(schematic, ".eco");
    const std::string partTypes = WorkingFile(schematic, ".p");
    platform::deleteFile(ascii);
    platform::deleteFile(eco);
    if (RunForwardNetlister(host, true) == 0) {
        return 0;
    }
    steps.done(0);

    int row = 1;
    if (options.passLibraryParts) {
        steps.running(row);
        if (LoadLibraryPartsStep(host, partTypes, options.libraryName,
                                 options.libraryPartOverwriteFlag) == 0) {
            return 0;
        }
        steps.done(row);
        row = 2;
    }
    if (!options.passNetlist) {
        return 1;
    }

    steps.running(row);
    if (options.designMode != kUpdatePcb) {
        if (!options.passDesignRules && RemoveRules(ascii) == 0) {
            return 0;
        }
        if (!ImportAsciiInto(layout, document, ascii)) {
            shell::ShowMessage(shell::kStrAsciiImportFailed, shell::kMsgWarning);
            return 0;
        }
        steps.done(row);
        return 1;
    }

    std::optional<std::string> exported =
        FreeFileName(layout.pcbPath, ".asc", kLayoutExportPurpose);
    if (!exported) {
        return 0;
    }
    // The export is compared once and is of no use after the run.
    ScratchFiles scratch;
    scratch.add(*exported);
    if (ExportLayoutAscii(host, *exported, kExportCompared) == 0) {
        return 0;
    }
    steps.done(row);
    steps.running(row + 1);
    int changes = GenerateEco(host, *exported, 1, false, false);
    if (changes < 0) {
        return 0;
    }
    steps.done(row + 1);
    steps.running(row + 2);
    // A board that already matches the schematic gets no ECO: there is nothing to import, and
    // that is no failure.
    if (changes > 0 || platform::fileExists(eco)) {
        if (!ImportEcoInto(layout, document, eco)) {
            shell::ShowMessage(shell::kStrEcoImportFailed, shell::kMsgWarning);
            return 0;
        }
    }
    steps.done(row + 2);
    if (options.passDesignRules) {
        steps.running(row + 3);
        if (KeepRulesOnly(ascii) == 0) {
            return 0;
        }
        if (!ImportAsciiInto(layout, document, ascii)) {
            shell::ShowMessage(shell::kStrAsciiImportFailed, shell::kMsgWarning);
            return 0;
        }
        steps.done(row + 3);
    }
    return 1;
}

}  // namespace qv::workflows
