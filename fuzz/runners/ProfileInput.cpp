/*
 * Writes the fuzz bytes to a scratch initialization file and checks platform::Profile on it. The
 * profile's calls are wrapped in an IniAccess so that the checks shared with other runners can use
 * them. Values that are whole numbers are checked through getInt first, and then
 * checkIniRoundTrips, which writes to the file, runs last.
 */
#include "ProfileInput.h"

#include <memory>
#include <string_view>

#include "ProfileChecks.h"
#include "ScratchFile.h"
#include "platform/Profile.h"

namespace qv::fuzz {
namespace {

std::unique_ptr<ScratchFile> gFile;

}  // namespace

ProfileRun profileFuzzInput(const std::uint8_t* data, std::size_t size) {
    if (!gFile) {
        gFile = std::make_unique<ScratchFile>("profile", "input.ini");
    }
    ProfileRun run;
    if (!gFile->write(data, size)) {
        run.problem = "cannot write the scratch file";
        return run;
    }
    // The functions in ini hold this profile by reference, so ini must not outlive it.
    const platform::Profile profile(gFile->path());
    IniAccess ini;
    ini.keys = [&](std::string_view section) { return profile.keys(section); };
    ini.read = [&](std::string_view section, std::string_view key) {
        return profile.read(section, key);
    };
    ini.write = [&](std::string_view section, std::string_view key, std::string_view value) {
        return static_cast<bool>(profile.write(section, key, value));
    };
    // Deleting a key is a write without a value.
    ini.remove = [&](std::string_view section, std::string_view key) {
        return static_cast<bool>(profile.write(section, key, std::nullopt));
    };
    IniSnapshot before = snapshotIni(ini, data, size);
    run.sections = static_cast<int>(before.sectionsWithKeys());
    run.values = static_cast<int>(before.values.size());
    for (const IniValue& v : before.values) {
        // A value that is a whole number reads as that number.
        std::string_view digits = v.value;
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            digits.remove_prefix(1);
        }
        // Nine digits at most, 999999999, fit a 32-bit int. Ten might not, and std::stoi would
        // throw.
        const bool number = !digits.empty() && digits.size() <= 9 &&
                            digits.find_first_not_of("0123456789") == std::string_view::npos;
        // The default makes a number that getInt fails to find show up as a difference.
        const int got = profile.getInt(v.section, v.key, -12345);
        // std::stoi gets the value with its sign, so "+12" must read as 12. Testing number first
        // keeps other text away from it.
        if (number && got != std::stoi(v.value)) {
            run.problem = v.key + " of [" + v.section + "] is \"" + v.value + "\" but reads " +
                          std::to_string(got) + " as a number";
            return run;
        }
    }
    run.problem = checkIniRoundTrips(ini, data, size, before, "QvFuzzSection", "QvFuzzKey");
    return run;
}

void finishProfileFuzz() {
    gFile.reset();
}

}  // namespace qv::fuzz
