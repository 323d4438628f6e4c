// Start-up and exit of the application object.

#include "app/AppPaths.h"
#include "app/CQuorvaneApp.h"
#include "app/LayoutConfiguration.h"
#include "app/ShowMessage.h"
#include "app/StdDialog.h"
#include "app/StringTable.h"
#include "libdb/LibFile.h"
#include "libdb/MessageCatalogue.h"
#include "platform/Paths.h"

namespace qv::app {

StartupResult CQuorvaneApp::InitInstance(const StartupOptions& options) {
    // Automation support, dialog controls and class registration need nothing here: there is
    // no component library to start and the program serves no classes of its own.
    commandLine_ = ParseQuorvaneCommandLine(options.arguments);

    setSettingsFilePath(LocateSettingsFile(options.programPath.empty() ? platform::executablePath()
                                                                       : options.programPath));

    if (!LocateLayoutConfiguration()) {
        return StartupResult::NoLayoutConfiguration;
    }
    if (libdb::LoadMessageCatalogue() != 0) {
        ShowMessage(kStrNoMessageCatalogue, kMsgError);
        return StartupResult::NoMessageCatalogue;
    }

    LoadSettings();
    libdb::LibFileInit();

    if (options.runMainWindow) {
        options.runMainWindow();
    }
    SaveSettings();
    return StartupResult::Completed;
}

int CQuorvaneApp::ExitInstance() {
    libdb::CloseMessageCatalogue();
    return 0;
}

}  // namespace qv::app
