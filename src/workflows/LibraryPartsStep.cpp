// The library parts step of forward annotation: the part types the forward netlister wrote,
// imported into the target library; a library that held none before is announced to the layout
// application so that it reads the library again.

#include <cstdint>
#include <string>

#include "automation/AutomationError.h"
#include "automation/DispatchDriver.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/BoardwrightTable.h"
#include "libimport/LibraryPartsImport.h"
#include "workflows/Annotation.h"
#include "workflows/WorkflowHost.h"

namespace qv::workflows {

namespace {
// What the layout application is told with member 10510: the library changed.
constexpr int32_t kLibraryChangedNotice = 2001;
}  // namespace

int LoadLibraryPartsStep(WorkflowHost& host, const std::string& partTypesFile,
                         const std::string& libraryName, int overwriteFlag) {
    libimport::LibraryPartsOutcome outcome = libimport::LoadLibraryParts(
        partTypesFile, libraryName, libimport::storeModeFromOverwriteFlag(overwriteFlag));
    if (outcome.result == 0) {
        return 0;
    }
    layout_client::BWRTClient& layout = host.layout();
    if (outcome.wasEmpty && layout.connected) {
        try {
            layout.application().call(layout_client::bw::kAppLibraryParts, kLibraryChangedNotice,
                                      libraryName);
        } catch (const automation::AutomationError& error) {
            // Only a notice: the parts are stored whatever the application makes of it.
            layout.reportOleException(error);
        }
    }
    return 1;
}

}  // namespace qv::workflows
