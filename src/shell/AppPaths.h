#pragma once
// The process-wide paths that the rest of the program reads: the program's settings file and
// the layout application's configuration file, which start-up finds (both empty until found;
// the configuration path stays empty after a failed search), and the forward/backward
// configuration file that the netlisters are given, which the Documents page checks before
// every annotation command.

#include <string>
#include <string_view>

namespace qv::shell {

const std::string& settingsFilePath();
void setSettingsFilePath(std::string path);

// The paths the settings file keeps (the target library, the configuration file, the files
// last browsed) are relative to the file's own folder or absolute, so that a folder holding it
// with what it names can be copied or moved whole. SettingsPathFromStored reads one as a path
// to use; SettingsPathToStored gives the text to keep for an absolute path (relative when it
// lies inside that folder). Both leave the text as it is while no settings file is known.
std::string SettingsPathFromStored(std::string_view stored);
std::string SettingsPathToStored(std::string_view path);

const std::string& layoutConfigurationPath();
void setLayoutConfigurationPath(std::string path);

const std::string& netlistConfigurationPath();
void setNetlistConfigurationPath(std::string path);

}  // namespace qv::shell
