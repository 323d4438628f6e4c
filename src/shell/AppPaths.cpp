#include "shell/AppPaths.h"

#include <utility>

namespace qv::shell {
namespace {

std::string& settingsFile() {
    static std::string path;
    return path;
}

std::string& layoutConfiguration() {
    static std::string path;
    return path;
}

std::string& netlistConfiguration() {
    static std::string path;
    return path;
}

}  // namespace

const std::string& settingsFilePath() {
    return settingsFile();
}

void setSettingsFilePath(std::string path) {
    settingsFile() = std::move(path);
}

const std::string& layoutConfigurationPath() {
    return layoutConfiguration();
}

void setLayoutConfigurationPath(std::string path) {
    layoutConfiguration() = std::move(path);
}

const std::string& netlistConfigurationPath() {
    return netlistConfiguration();
}

void setNetlistConfigurationPath(std::string path) {
    netlistConfiguration() = std::move(path);
}

}  // namespace qv::shell
