#pragma once
// The two process-wide paths that start-up finds and every other part of the program reads:
// the program's settings file and the layout application's configuration file. Both are empty
// until found; the configuration path stays empty after a failed search.

#include <string>

namespace qv::shell {

const std::string& settingsFilePath();
void setSettingsFilePath(std::string path);

const std::string& layoutConfigurationPath();
void setLayoutConfigurationPath(std::string path);

}  // namespace qv::shell
