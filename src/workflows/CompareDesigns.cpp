// Compare designs: the schematic netlisted, the board exported, and the ECO generator's ECO and
// difference report opened for the user. Nothing in either tool changes.

#include <optional>
#include <string>

#include "layout_client/BWRTClient.h"
#include "platform/Paths.h"
#include "schematic_client/VDClient.h"
#include "shell/LayoutConfiguration.h"
#include "shell/ShowMessage.h"
#include "shell/StatusLine.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"
#include "shell/WaitCursor.h"
#include "workflows/Annotation.h"
#include "workflows/AnnotationSteps.h"
#include "workflows/OutsideTools.h"
#include "workflows/WorkflowHost.h"
#include "workflows/WorkingFiles.h"

namespace qv::workflows {

namespace {

// Steps after the save, under the wait cursor; the status line tells which one runs.
int compareSaved(WorkflowHost& host, bool& differences) {
    shell::SetStatusText(shell::LoadAppString(shell::kStrForwardNetlisterRunning));
    if (RunForwardNetlister(host, false) == 0) {
        return 0;
    }
    std::optional<std::string> exported =
        FreeFileName(host.layout().pcbPath, ".asc", kLayoutExportPurpose);
    if (!exported) {
        return 0;
    }
    platform::PathParts parts = platform::splitPath(*exported);
    if (parts.drive.empty() && parts.dir.empty()) {
        *exported = shell::ResolveLayoutPath(shell::kDirFile, *exported);
    }
    // Only the comparison reads the export; the difference report beside it stays.
    ScratchFiles scratch;
    scratch.add(*exported);
    shell::SetStatusText(shell::LoadAppString(shell::kStrExportingAscii));
    if (ExportLayoutAscii(host, *exported, kExportCompared) != 0) {
        shell::SetStatusText(shell::LoadAppString(shell::kStrComparingAscii));
    }
    // A failed export leaves the old file or none: the generator's own error then says why.
    int changes = GenerateEco(host, *exported, 0, true, true);
    if (changes == 0) {
        shell::ShowMessage(shell::kStrNoDifferences, shell::kMsgInformation);
    }
    differences = changes > 0;
    return changes < 0 ? 0 : 1;
}

}  // namespace

int CompareDesigns(WorkflowHost& host, bool* differences) {
    bool found = false;
    if (differences) {
        *differences = false;
    }
    schematic_client::VDClient& schematic = host.schematic();
    if (!SaveSchematic(schematic)) {
        return 0;
    }
    int result;
    {
        shell::WaitCursor wait;
        result = compareSaved(host, found);
    }
    if (differences) {
        *differences = result == 1 && found;
    }
    shell::SetStatusText("");
    return result;
}

}  // namespace qv::workflows
