/*
 * Finds the layout application's configuration file and then reads, writes and builds paths from
 * it. LocateLayoutConfiguration derives a candidate from a program path, looks for it and records
 * the result through setLayoutConfigurationPath. The other functions fetch that path again on each
 * call, so they follow a new location at once, and the search should come before the first read.
 * ResolveLayoutPath sits on top: it reads a directory with ReadLayoutSetting, passes it through
 * LayoutPathFromStored and appends the file name.
 */
#include "shell/LayoutConfiguration.h"

#include "platform/Assert.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "shell/AppPaths.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::shell {
namespace {

// The registry value buffer holds this many bytes with the terminator; a longer value cannot
// be read.
constexpr std::size_t kRegistryValueMax = 260;

// Starts as an empty function, which LocateLayoutConfiguration must test for, since calling an
// empty std::function throws.
LayoutProgramPathProvider& programPathProvider() {
    static LayoutProgramPathProvider provider;
    return provider;
}

// The configuration file named after a program: its drive, directory and base name, ".ini".
std::optional<std::string> candidateBeside(std::string_view programPath) {
    // For example, "/opt/lay/layout.exe" becomes "/opt/lay/layout.ini"; a path without a base name
    // gives no candidate.
    platform::PathParts parts = platform::splitPath(programPath);
    if (parts.base.empty()) {
        return std::nullopt;
    }
    return platform::makePath(parts.drive, parts.dir, parts.base, ".ini");
}

std::optional<std::string> candidateFromRegistry() {
    std::optional<std::string> command = platform::Registry().read(LayoutServerKey());
    // The terminator takes one of the 260 bytes, so 259 characters is the longest command
    // accepted.
    if (!command || command->size() >= kRegistryValueMax) {
        return std::nullopt;
    }
    // The server command may carry switches after the program.
    std::string program = command->substr(0, command->find(' '));
    return candidateBeside(program);
}

// The default limit suits resolved paths; ReadLayoutSetting passes the limit its own caller chose.
void refuseTooLong(const std::string& what, std::size_t maxLength = kLayoutValueMax) {
    StdDialog dialog;
    dialog.DisplayMessage(
        what + " is longer than " + std::to_string(maxLength) + " characters and is not used.",
        kMsgWarning);
}

// The configuration file's folder, absolute, with its closing separator; empty while no file
// is known.
std::string configurationFolder() {
    const std::string& path = layoutConfigurationPath();
    if (path.empty()) {
        return {};
    }
    platform::PathParts parts = platform::splitPath(platform::absolutePath(path));
    return parts.drive + parts.dir;
}

}  // namespace

std::string LayoutPathFromStored(std::string_view stored) {
    return platform::resolveStoredPath(configurationFolder(), stored);
}

// The folder is checked first because, without a configuration file, the text must come back
// unchanged rather than made absolute.
std::string LayoutPathToStored(std::string_view path) {
    const std::string folder = configurationFolder();
    if (folder.empty() || path.empty()) {
        return std::string(path);
    }
    std::string full(path);
    if (!platform::isAbsolutePath(full)) {
        full = platform::absolutePath(full);
    }
    return platform::storedPath(folder, full);
}

std::string LayoutServerKey() {
    return "HKEY_CLASSES_ROOT\\CLSID\\" + std::string(kLayoutClassId) + "\\LocalServer32";
}

LayoutProgramPathProvider SetLayoutProgramPathProvider(LayoutProgramPathProvider provider) {
    LayoutProgramPathProvider previous = std::move(programPathProvider());
    programPathProvider() = std::move(provider);
    return previous;
}

int LocateLayoutConfiguration() {
    // Cleared before the search so that a failure leaves no path from an earlier call in place.
    setLayoutConfigurationPath({});

    std::optional<std::string> candidate;
    std::optional<std::string> running;
    if (programPathProvider()) {
        running = programPathProvider()();
    }
    // An answer from the provider rules out the registry, even when no candidate can be made from
    // it.
    if (running) {
        candidate = candidateBeside(*running);
    } else {
        candidate = candidateFromRegistry();
    }

    std::string found;
    if (candidate) {
        if (platform::fileExists(*candidate)) {
            found = *candidate;
        } else {
            // Only the file name is searched for; the candidate's folder has already been ruled
            // out by the test above.
            found = platform::searchFile(platform::fileNamePart(*candidate));
        }
    }
    // Found through a relative folder (a PATH entry, the Windows directory stand-in), the path
    // is kept absolute: the outside programs change the current folder, and every later read
    // would then miss the file.
    found = platform::absolutePath(found);
    // The stored path holds at most kMaxPath characters; a longer one cannot be used.
    if (found.size() > platform::kMaxPath) {
        found.clear();
    }
    if (found.empty()) {
        ShowMessage(kStrNoLayoutConfiguration, kMsgError);
        return 0;
    }
    setLayoutConfigurationPath(found);
    return 1;
}

std::string ReadLayoutSetting(std::string_view section, std::string_view key,
                              std::string_view fallback, std::size_t maxLength) {
    if (section.empty() || key.empty()) {
        return std::string(fallback);
    }
    std::optional<std::string> value =
        platform::Profile(layoutConfigurationPath()).read(section, key);
    // An empty value counts as absent, so a caller cannot tell "key=" from a missing key.
    if (!value || value->empty()) {
        return std::string(fallback);
    }
    // A value of exactly maxLength is accepted; with the default limit, 255 characters pass and
    // 256 are refused in favour of the fallback.
    if (value->size() > maxLength) {
        refuseTooLong("The value of \"" + std::string(key) + "\" in section \"" +
                          std::string(section) + "\" of " + layoutConfigurationPath(),
                      maxLength);
        return std::string(fallback);
    }
    return *value;
}

bool WriteLayoutSetting(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value) {
    if (section.empty() || key.empty()) {
        return false;
    }
    return static_cast<bool>(
        platform::Profile(layoutConfigurationPath()).write(section, key, value));
}

// With the configuration file in "/opt/lay/" and SystemDir set to "sys", kDirBitmap and "a.bmp" go
// through "/opt/lay/sys", "/opt/lay/sys/" and "/opt/lay/sys/bitmap/" to
// "/opt/lay/sys/bitmap/a.bmp". An empty name gives the directory alone, closed by a separator.
std::string ResolveLayoutPath(int kind, std::string_view fileName) {
    if (!fileName.empty()) {
        platform::PathParts parts = platform::splitPath(fileName);
        if (!parts.drive.empty() || !parts.dir.empty()) {
            return std::string(fileName);
        }
    }
    const char* key = nullptr;
    switch (kind) {
        case kDirSystem:
        case kDirBitmap:
            key = "SystemDir";
            break;
        case kDirUser:
            key = "UserDir";
            break;
        case kDirFile:
            key = "FileDir";
            break;
        case kDirCam:
            key = "CAMDir";
            break;
        case kDirLibrary:
            key = "LibDir";
            break;
        case kDirVBScript:
            key = "VBScriptDir";
            break;
        case kDirNone:
            break;
        default:
            // Unknown kinds place the name nowhere, like kDirNone.
            QV_REQUIRE(kind >= kDirSystem && kind <= kDirVBScript);
            // The separator test below looks at the kind and not at the key, so without this reset
            // an unknown kind would put a "/" before the name.
            kind = kDirNone;
            break;
    }
    std::string result;
    if (key) {
        result = LayoutPathFromStored(ReadLayoutSetting("directories", key));
    }
    // The empty test must come first, because back() may not be called on an empty string.
    if (kind != kDirNone && (result.empty() || !platform::isSeparator(result.back()))) {
        result += '/';
    }
    if (kind == kDirBitmap) {
        result += "bitmap/";
    }
    result += fileName;
    // Checked last, so the limit covers directory, separator, "bitmap/" and name together.
    if (result.size() > kLayoutValueMax) {
        refuseTooLong("The path " + result);
        return {};
    }
    return result;
}

}  // namespace qv::shell
