#pragma once
// Path splitting and composition. Paths arrive from files written on other systems, so the
// splitter accepts "/" and "\" as separators and a leading drive "X:"; paths this program
// composes use "/".

#include <string>
#include <string_view>

namespace qv::platform {

// Longest path the program keeps (characters, without terminator).
inline constexpr std::size_t kMaxPath = 259;

struct PathParts {
    std::string drive;  // "C:" or empty
    std::string dir;    // directory with its trailing separator, or empty
    std::string base;   // file name without extension
    std::string ext;    // extension with its leading ".", or empty
};

bool isSeparator(char c);

// Splits like the classic drive/dir/name/ext splitter: the extension starts at the last "."
// of the file name part.
PathParts splitPath(std::string_view path);

// drive + dir (a "/" added when dir lacks a trailing separator) + base + ext (a "." added
// when ext lacks one).
std::string makePath(std::string_view drive, std::string_view dir, std::string_view base,
                     std::string_view ext);

// a + "/" + b, without doubling a separator a already ends with; either may be empty.
std::string joinPath(std::string_view a, std::string_view b);

// Whether a path stands on its own (a leading separator or drive) rather than being read from
// some folder.
bool isAbsolutePath(std::string_view path);

// Paths kept in a file (a settings or configuration file) that point into the folder holding
// the file are kept relative to that folder, so the folder can be copied or moved whole.
// resolveStoredPath reads one: a relative path is taken from `folder`, its "." and ".." steps
// resolved; an empty or absolute one is itself. A closing separator stays.
std::string resolveStoredPath(std::string_view folder, std::string_view stored);
// storedPath gives the text to keep for `path`: relative to `folder` when it lies inside it
// (both absolute), else `path` as it is.
std::string storedPath(std::string_view folder, std::string_view path);

// The file name part (after the last separator or drive).
std::string fileNamePart(std::string_view path);

// The running program's own path, and its folder with a trailing "/".
std::string executablePath();
std::string executableDirectory();

}  // namespace qv::platform
