#pragma once
// The process-wide paths that the rest of the program reads: the program's settings file and
// the layout application's configuration file, which start-up finds (both empty until found;
// the configuration path stays empty after a failed search), and the forward/backward
// configuration file that the netlisters are given, which the Documents page checks before
// every annotation command.

#include <string>

namespace qv::shell {

const std::string& settingsFilePath();
void setSettingsFilePath(std::string path);

const std::string& layoutConfigurationPath();
void setLayoutConfigurationPath(std::string path);

const std::string& netlistConfigurationPath();
void setNetlistConfigurationPath(std::string path);

}  // namespace qv::shell
