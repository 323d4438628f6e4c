/*
 * Takes the locations of the program's configuration folder and registry file from environment
 * variables, and maps registry reads, writes and removals onto a Profile file. All three
 * operations pass the key path as the section and put the value name through valueKey, so they
 * agree on where the unnamed value is kept. Nothing read is cached here.
 */
#include "platform/Registry.h"

#include <cstdlib>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace qv::platform {
namespace {
// An unset variable and one set to nothing both come back empty, so callers need only test empty()
// to pick their default.
std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string_view valueKey(std::string_view valueName) {
    return valueName.empty() ? std::string_view("@") : valueName;
}
}  // namespace

std::string userConfigDirectory() {
    std::string base = envOr("XDG_CONFIG_HOME");
    if (base.empty()) {
        base = joinPath(envOr("HOME"), ".config");
    }
    return joinPath(base, "quorvane");
}

std::string windowsDirectory() {
    std::string dir = envOr("QUORVANE_WINDIR");
    return dir.empty() ? userConfigDirectory() : dir;
}

std::string Registry::defaultPath() {
    std::string p = envOr("QUORVANE_REGISTRY");
    return p.empty() ? joinPath(userConfigDirectory(), "registry.ini") : p;
}

std::optional<std::string> Registry::read(std::string_view keyPath,
                                          std::string_view valueName) const {
    return file_.read(keyPath, valueKey(valueName));
}

bool Registry::write(std::string_view keyPath, std::string_view valueName,
                     std::string_view value) const {
    // The file can only be created inside an existing folder, and on first use that folder may not
    // be there yet.
    ensureDirectory(splitPath(file_.path()).dir);
    return static_cast<bool>(file_.write(keyPath, valueKey(valueName), value));
}

bool Registry::remove(std::string_view keyPath, std::string_view valueName) const {
    return static_cast<bool>(file_.write(keyPath, valueKey(valueName), std::nullopt));
}

}  // namespace qv::platform
