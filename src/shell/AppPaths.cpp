/*
 * Keeps three process-wide paths, each in a function-local static string reached through an
 * accessor, and converts stored paths against the settings file's folder. That folder is worked
 * out anew on each conversion, so a call to setSettingsFilePath affects the next one.
 */
#include "shell/AppPaths.h"

#include <utility>

#include "platform/Files.h"
#include "platform/Paths.h"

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

// With the settings file at "/home/u/app.ini" this gives "/home/u/"; an empty result tells both
// converters that no settings file is known.
std::string settingsFolder() {
    if (settingsFile().empty()) {
        return {};
    }
    platform::PathParts parts = platform::splitPath(platform::absolutePath(settingsFile()));
    return parts.drive + parts.dir;
}

}  // namespace

std::string SettingsPathFromStored(std::string_view stored) {
    return platform::resolveStoredPath(settingsFolder(), stored);
}

std::string SettingsPathToStored(std::string_view path) {
    return platform::storedPath(settingsFolder(), path);
}

// Returns the stored string itself, so a later setSettingsFilePath changes what a kept reference
// shows.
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
