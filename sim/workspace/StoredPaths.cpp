#include "workspace/StoredPaths.h"

#include <optional>

#include "catalogue/MessageCatalogue.h"
#include "platform/Profile.h"

namespace qv::workspace {
namespace {

// The catalogue message naming the configuration file's section of the library list.
constexpr int kMsgListSection = 115224;
constexpr const char* kListSectionFallback = "Libraries";

// Where each directory of a new installation is, from the workspace's folder.
const std::vector<std::pair<std::string, std::string>>& fromWorkspace() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"SystemDir", "boardwright/system/"},
        {"UserDir", "boardwright/user/"},
        {"FileDir", "boards/"},
        {"CAMDir", "boardwright/cam/"},
        {"LibDir", "boardwright/lib/"},
        {"VBScriptDir", "boardwright/scripts/"},
    };
    return table;
}

// A path of the workspace (relative to it) as the layout configuration file in boardwright/
// keeps it.
std::string fromLayoutFolder(const std::string& inWorkspace) {
    const std::string prefix = "boardwright/";
    return inWorkspace.compare(0, prefix.size(), prefix) == 0 ? inWorkspace.substr(prefix.size())
                                                              : "../" + inWorkspace;
}

// The old folder the configuration file's directories all lead into, as the earlier init
// wrote them; nothing when they are anything else.
std::optional<std::string> oldFolder(const platform::Profile& configuration) {
    const std::string system = configuration.getString("directories", "SystemDir", "");
    const std::string suffix = "/" + fromWorkspace().front().second;
    if (system.size() <= suffix.size() || system.front() != '/' ||
        system.compare(system.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string old = system.substr(0, system.size() - suffix.size());
    for (const auto& [key, place] : fromWorkspace()) {
        if (configuration.getString("directories", key, "") != old + "/" + place) {
            return std::nullopt;
        }
    }
    return old;
}

// `path` relative to the workspace when it leads into `old`; nothing otherwise.
std::optional<std::string> insideOld(const std::string& old, const std::string& path) {
    if (path.size() > old.size() + 1 && path.compare(0, old.size(), old) == 0 &&
        path[old.size()] == '/') {
        return path.substr(old.size() + 1);
    }
    return std::nullopt;
}

// A library list value as written, `"NAME" "FOLDER" FLAGS`, with its folder moved out of
// `old`; nothing when it has another form or its folder leads elsewhere.
std::optional<std::string> mendListValue(const std::string& old, const std::string& value) {
    std::size_t nameOpen = value.find('"');
    std::size_t nameClose =
        nameOpen == std::string::npos ? nameOpen : value.find('"', nameOpen + 1);
    std::size_t folderOpen =
        nameClose == std::string::npos ? nameClose : value.find('"', nameClose + 1);
    std::size_t folderClose =
        folderOpen == std::string::npos ? folderOpen : value.find('"', folderOpen + 1);
    if (folderClose == std::string::npos) {
        return std::nullopt;
    }
    const std::string folder = value.substr(folderOpen + 1, folderClose - folderOpen - 1);
    std::optional<std::string> inWorkspace = insideOld(old, folder);
    if (!inWorkspace) {
        return std::nullopt;
    }
    return value.substr(0, folderOpen + 1) + fromLayoutFolder(*inWorkspace) +
           value.substr(folderClose);
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& layoutDirectories() {
    static const std::vector<std::pair<std::string, std::string>> table = [] {
        std::vector<std::pair<std::string, std::string>> relative;
        for (const auto& [key, place] : fromWorkspace()) {
            relative.emplace_back(key, fromLayoutFolder(place));
        }
        return relative;
    }();
    return table;
}

bool mendAbsolutePaths(const WorkspacePaths& paths, std::string* note, std::string* error) {
    const platform::Profile configuration(paths.layoutConfiguration);
    const std::optional<std::string> old = oldFolder(configuration);
    if (!old) {
        return true;
    }

    // The settings first: the configuration file's directories are what marks a workspace
    // still to be mended, so they change last.
    std::vector<platform::ProfileEntry> settings;
    const platform::Profile settingsFile(paths.settings);
    const std::pair<const char*, const char*> settingsKeys[] = {
        {"Library_Property", "Library_Name"},
        {"Documents", "Fwd_Bck_Configuration_Document"},
        {"Documents", "Boardwright_Document"},
        {"Documents", "ViewDraw_Document"},
    };
    for (const auto& [section, key] : settingsKeys) {
        if (std::optional<std::string> value = settingsFile.read(section, key)) {
            if (std::optional<std::string> inWorkspace = insideOld(*old, *value)) {
                settings.push_back({section, key, *inWorkspace});
            }
        }
    }
    if (!settings.empty()) {
        if (platform::WriteResult written = settingsFile.writeAll(settings); !written) {
            *error = "cannot mend the settings file " + paths.settings + ": " + written.error;
            return false;
        }
    }

    std::vector<platform::ProfileEntry> entries;
    const std::string listSection = catalogue::ReadMessageTextFrom(paths.catalogue, kMsgListSection)
                                        .value_or(kListSectionFallback);
    for (const std::string& key : configuration.keys(listSection)) {
        std::optional<std::string> value = configuration.read(listSection, key);
        if (std::optional<std::string> mended =
                value ? mendListValue(*old, *value) : std::nullopt) {
            entries.push_back({listSection, key, *mended});
        }
    }
    for (const auto& [key, value] : layoutDirectories()) {
        entries.push_back({"directories", key, value});
    }
    if (platform::WriteResult written = configuration.writeAll(entries); !written) {
        *error = "cannot mend the layout configuration file " + paths.layoutConfiguration + ": " +
                 written.error;
        return false;
    }
    *note = "the paths into " + *old + " that the workspace's settings and layout " +
            "configuration file kept are now kept relative to the workspace";
    return true;
}

}  // namespace qv::workspace
