// Start-up and exit of the application object.

#include "app/CQuorvaneApp.h"
#include "catalogue/MessageCatalogue.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "sectionfile/LibFile.h"
#include "shell/AppPaths.h"
#include "shell/LayoutConfiguration.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::app {

StartupResult CQuorvaneApp::InitInstance(const StartupOptions& options) {
    // Automation support, dialog controls and class registration need nothing here: there is
    // no component library to start and the program serves no classes of its own.
    commandLine_ = ParseQuorvaneCommandLine(options.arguments);

    shell::setSettingsFilePath(!options.settingsFile.empty()
                                   ? options.settingsFile
                                   : LocateSettingsFile(options.programPath.empty()
                                                            ? platform::executablePath()
                                                            : options.programPath));

    if (!shell::LocateLayoutConfiguration()) {
        return StartupResult::NoLayoutConfiguration;
    }
    if (catalogue::LoadMessageCatalogue() != 0) {
        shell::ShowMessage(shell::kStrNoMessageCatalogue, shell::kMsgError);
        return StartupResult::NoMessageCatalogue;
    }

    LoadSettings();
    sectionfile::LibFileInit();

    // While the window is open its pages write some keys straight into the settings file, so
    // the file's folder (the Windows directory stand-in may not exist yet) is made first.
    platform::PathParts settingsParts = platform::splitPath(shell::settingsFilePath());
    platform::ensureDirectory(settingsParts.drive + settingsParts.dir);

    if (options.runMainWindow) {
        options.runMainWindow();
    }
    if (options.saveSettings) {
        SaveSettings();
    }
    return StartupResult::Completed;
}

int CQuorvaneApp::ExitInstance() {
    catalogue::CloseMessageCatalogue();
    return 0;
}

}  // namespace qv::app
