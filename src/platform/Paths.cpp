/*
 * Takes path strings apart, puts them together and converts between absolute paths and ones kept
 * relative to a folder. The work is done on the text alone, except that executablePath asks the
 * system. isAbsolutePath and fileNamePart rest on splitPath, while storedPath and
 * resolveStoredPath are counterparts that must be given the same folder.
 */
#include "platform/Paths.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <vector>

namespace qv::platform {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

PathParts splitPath(std::string_view path) {
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    // Ends up just past the last separator, or at 0 when there is none, which leaves dir empty.
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (isSeparator(path[i])) {
            nameStart = i + 1;
        }
    }
    parts.dir = std::string(path.substr(0, nameStart));
    std::string_view name = path.substr(nameStart);
    // "C:\w\a.tar.gz" gives base "a.tar" and ext ".gz"; ".profile" gives an empty base and ext
    // ".profile".
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        parts.base = std::string(name);
    } else {
        parts.base = std::string(name.substr(0, dot));
        parts.ext = std::string(name.substr(dot));
    }
    return parts;
}

std::string makePath(std::string_view drive, std::string_view dir, std::string_view base,
                     std::string_view ext) {
    std::string out(drive);
    out += dir;
    if (!dir.empty() && !isSeparator(dir.back())) {
        out += '/';
    }
    out += base;
    if (!ext.empty()) {
        if (ext.front() != '.') {
            out += '.';
        }
        out += ext;
    }
    return out;
}

std::string joinPath(std::string_view a, std::string_view b) {
    if (a.empty()) {
        return std::string(b);
    }
    std::string out(a);
    if (!b.empty()) {
        if (!isSeparator(out.back())) {
            out += '/';
        }
        out += b;
    }
    return out;
}

bool isAbsolutePath(std::string_view path) {
    // A drive alone is enough, so "C:a.txt" counts as absolute.
    return !path.empty() && (isSeparator(path.front()) || !splitPath(path).drive.empty());
}

namespace {
std::string normalFolder(std::string_view folder) {
    std::string out = std::filesystem::path(folder).lexically_normal().string();
    // The closing "/" makes the prefix test in storedPath stop at a whole folder name: "/w/cfg/"
    // does not match "/w/cfgs/a".
    if (out.empty() || out.back() != '/') {
        out += '/';
    }
    return out;
}
}  // namespace

std::string resolveStoredPath(std::string_view folder, std::string_view stored) {
    if (stored.empty() || isAbsolutePath(stored) || folder.empty()) {
        return std::string(stored);
    }
    return std::filesystem::path(joinPath(folder, stored)).lexically_normal().string();
}

std::string storedPath(std::string_view folder, std::string_view path) {
    if (!isAbsolutePath(path) || !isAbsolutePath(folder)) {
        return std::string(path);
    }
    const std::string inside = normalFolder(folder);
    const std::string normal = std::filesystem::path(path).lexically_normal().string();
    // Strictly longer, so the folder itself is returned whole and not as an empty string. With
    // folder "/w/cfg", "/w/cfg/x/../a.ini" normalises to "/w/cfg/a.ini" and is stored as "a.ini".
    if (normal.size() > inside.size() && normal.compare(0, inside.size(), inside) == 0) {
        return normal.substr(inside.size());
    }
    return std::string(path);
}

std::string fileNamePart(std::string_view path) {
    PathParts p = splitPath(path);
    return p.base + p.ext;
}

std::string executablePath() {
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) {
        return {};
    }
    // readlink adds no terminator, so the length comes from n.
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::string executableDirectory() {
    return splitPath(executablePath()).dir;
}

}  // namespace qv::platform
