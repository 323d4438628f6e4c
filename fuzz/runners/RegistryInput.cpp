/*
 * Writes one input to a scratch file, opens a Registry on that path and hands its read, write and
 * remove to the shared initialization file checks through an IniAccess. A snapshot of the values
 * is taken first and serves as the reference for the round trips that follow. The scratch file is
 * made by the first input and kept for later ones until finishRegistryFuzz drops it.
 */
#include "RegistryInput.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ProfileChecks.h"
#include "ScratchFile.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

namespace qv::fuzz {
namespace {

std::unique_ptr<ScratchFile> gFile;

}  // namespace

RegistryRun registryFuzzInput(const std::uint8_t* data, std::size_t size) {
    if (!gFile) {
        gFile = std::make_unique<ScratchFile>("registry", "registry.ini");
    }
    RegistryRun run;
    if (!gFile->write(data, size)) {
        run.problem = "cannot write the scratch file";
        return run;
    }
    const platform::Registry registry(gFile->path());
    // The callbacks hold the local registry by reference, so ini must not be used after this call
    // returns.
    IniAccess ini;
    // The registry has no listing of its own: its file is an initialization file. A key line
    // with no name ("=value") is no value the registry can name: an empty value name means "@".
    ini.keys = [&](std::string_view keyPath) {
        std::vector<std::string> names = platform::Profile(registry.path()).keys(keyPath);
        names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
        return names;
    };
    ini.read = [&](std::string_view keyPath, std::string_view name) {
        return registry.read(keyPath, name);
    };
    ini.write = [&](std::string_view keyPath, std::string_view name, std::string_view value) {
        return registry.write(keyPath, name, value);
    };
    ini.remove = [&](std::string_view keyPath, std::string_view name) {
        return registry.remove(keyPath, name);
    };
    IniSnapshot before = snapshotIni(ini, data, size);
    run.keyPaths = static_cast<int>(before.sectionsWithKeys());
    run.values = static_cast<int>(before.values.size());
    // This only reads, so it runs before the round trips, which write to the same file.
    for (const std::string& keyPath : before.sections) {
        if (registry.read(keyPath) != registry.read(keyPath, "@")) {
            run.problem = "the unnamed value of " + keyPath + " does not read as \"@\"";
            return run;
        }
    }
    run.problem = checkIniRoundTrips(ini, data, size, before,
                                     "HKEY_CURRENT_USER\\Software\\Quorvane\\Fuzz", "QvFuzzValue");
    return run;
}

// Does nothing when no input has run; an input after it makes a new scratch file.
void finishRegistryFuzz() {
    gFile.reset();
}

}  // namespace qv::fuzz
