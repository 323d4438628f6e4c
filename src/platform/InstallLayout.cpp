/*
 * Works out the installation's folders from the running program's folder and looks up helper and
 * data files in them. installLayoutOf joins each relative folder to the programs' folder;
 * installLayout does so once for the process, and both finders reuse that result. A lookup yields
 * a path only for a regular file.
 */
#include "platform/InstallLayout.h"

#include <filesystem>

#include "platform/Files.h"
#include "platform/Paths.h"

// QV_PROGRAMS_TO_HELPERS, _DATA and _DOCS: the folders relative to the programs' folder, set
// by the build from the installation folders it is configured with (cmake/QvLayout.cmake).

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

std::string folder(std::string_view programs, std::string_view relative) {
    // Normalising is textual: "/opt/q/bin/" with "../share/q" gives "/opt/q/share/q", without
    // asking whether the folders exist.
    std::string path = (fs::path(programs) / relative).lexically_normal().string();
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

std::string existing(const std::string& folder, std::string_view name) {
    // Plain concatenation, which relies on folder() having ended the path with "/".
    std::string path = folder + std::string(name);
    return fileExists(path) ? path : std::string();
}

}  // namespace

InstallLayout installLayoutOf(std::string_view programFolder) {
    return {folder(programFolder, ""), folder(programFolder, QV_PROGRAMS_TO_HELPERS),
            folder(programFolder, QV_PROGRAMS_TO_DATA), folder(programFolder, QV_PROGRAMS_TO_DOCS)};
}

const InstallLayout& installLayout() {
    static const InstallLayout layout = installLayoutOf(executableDirectory());
    return layout;
}

std::string findHelper(std::string_view name) {
    const InstallLayout& layout = installLayout();
    std::string beside = existing(layout.programs, name);
    return beside.empty() ? existing(layout.helpers, name) : beside;
}

std::string findData(std::string_view name) {
    return existing(installLayout().data, name);
}

}  // namespace qv::platform
