/*
 * Wraps file system queries and changes so that a failure comes back as false, an empty string or
 * a message. Calls into std::filesystem take an error_code, which keeps ordinary system errors
 * from throwing. searchFile builds on the rest: it splits the name, joins it to one candidate
 * folder after another and lets fileExists decide. No state is kept here, but relative paths
 * depend on the process-wide current folder that setCurrentDirectory changes.
 */
#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/AtomicWrite.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;

namespace qv::platform {
namespace {
// An empty string becomes "/", the root, so callers deal with a failed lookup before passing its
// result here.
std::string withTrailingSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    return dir;
}
}  // namespace

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool directoryExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool isWritableDirectory(const std::string& path) {
    // Creating entries in a folder takes search permission as well as write permission, hence both
    // bits.
    return directoryExists(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool isWriteProtected(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

std::string readProblem(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        // An empty path skips stat, so errno would be stale and ENOENT stands in for it.
        std::string why = std::generic_category().message(path.empty() ? ENOENT : errno);
        if (!why.empty()) {
            why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        }
        return why;
    }
    // A folder with mode 0600 fails here because S_IXUSR is missing, while a file with mode 0600
    // passes.
    const mode_t needed = S_ISDIR(st.st_mode) ? (S_IRUSR | S_IXUSR) : S_IRUSR;
    if ((st.st_mode & needed) != needed) {
        return "permission denied";
    }
    return {};
}

bool ensureDirectory(const std::string& path) {
    if (path.empty()) {
        return true;
    }
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories also returns false when the folder already existed, so the answer comes
    // from looking at the result.
    return directoryExists(path);
}

bool copyFile(const std::string& from, const std::string& to, bool overwrite) {
    std::error_code ec;
    auto opt = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    return fs::copy_file(from, to, opt, ec) && !ec;
}

bool moveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

bool deleteFile(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

std::string temporaryDirectory() {
    std::error_code ec;
    std::string dir = fs::temp_directory_path(ec).string();
    if (ec || dir.empty()) {
        dir = "/tmp";
    }
    return withTrailingSlash(dir);
}

std::string currentDirectory() {
    std::error_code ec;
    std::string dir = fs::current_path(ec).string();
    return ec ? std::string() : withTrailingSlash(dir);
}

std::string absolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return path;
    }
    std::string here = currentDirectory();
    return here.empty() ? path : here + path;
}

bool setCurrentDirectory(const std::string& path) {
    return ::chdir(path.c_str()) == 0;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream ss;
    // Streaming an empty file sets the fail bit on `ss`, which is not checked; only a bad `in`
    // counts as failure, so an empty file gives an empty string and true.
    ss << in.rdbuf();
    out = std::move(ss).str();
    return !in.bad();
}

bool writeFile(const std::string& path, std::string_view text) {
    return static_cast<bool>(writeFileAtomically(path, text));
}

std::string searchFile(std::string_view name) {
    if (name.empty()) {
        return {};
    }
    std::string n(name);
    PathParts parts = splitPath(n);
    // "sub\tool" has a folder part too, since splitPath takes a backslash as a separator; such a
    // name skips the search.
    if (!parts.drive.empty() || !parts.dir.empty()) {
        return fileExists(n) ? n : std::string();
    }
    auto tryIn = [&](const std::string& dir) -> std::string {
        std::string candidate = joinPath(dir, n);
        return fileExists(candidate) ? candidate : std::string();
    };
    if (auto p = tryIn(executableDirectory()); !p.empty()) {
        return p;
    }
    if (auto p = tryIn(currentDirectory()); !p.empty()) {
        return p;
    }
    if (auto p = tryIn(windowsDirectory()); !p.empty()) {
        return p;
    }
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // With "/a::/b" the passes see "/a", an empty entry that is skipped, then "/b". Without a
        // colon `rest` becomes empty and the loop ends.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty()) {
            continue;
        }
        if (auto p = tryIn(dir); !p.empty()) {
            return p;
        }
    }
    return {};
}

}  // namespace qv::platform
