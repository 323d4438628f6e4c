#pragma once
// Thin file helpers over <filesystem> and POSIX. None throws; failures are false or empty.

#include <string>
#include <string_view>

namespace qv::platform {

bool fileExists(const std::string& path);  // a regular file (or link to one)
bool directoryExists(const std::string& path);
bool isWritableDirectory(const std::string& path);
// True when something stands at `path` whose owner has no write permission on it: a file or
// folder the user protected. Saves refuse such paths by this mode bit rather than by what the
// running user may do, so that a protected file stays protected under an administrator too.
bool isWriteProtected(const std::string& path);
// Why `path` cannot be read, in words for a message ("no such file or folder", "permission
// denied", ...), or empty when it can. As for isWriteProtected, the owner's permission decides,
// also for an administrator: a file needs its owner's read permission, a folder its owner's
// read and search permissions.
std::string readProblem(const std::string& path);
bool ensureDirectory(const std::string& path);  // creates missing parents; true if it exists
bool copyFile(const std::string& from, const std::string& to, bool overwrite);
bool moveFile(const std::string& from, const std::string& to);
bool deleteFile(const std::string& path);
std::string temporaryDirectory();  // with a trailing "/"
std::string currentDirectory();    // with a trailing "/"
// `path` itself when absolute (or empty), else the current folder followed by it: a path kept
// for later stays valid when the current folder changes.
std::string absolutePath(const std::string& path);
bool setCurrentDirectory(const std::string& path);

// Reads a whole file; false when it cannot be opened or read.
bool readFile(const std::string& path, std::string& out);
// Writes `text` as the whole file, replacing it atomically (writeFileAtomically,
// AtomicWrite.h); false, the file as it was, when it could not be written.
bool writeFile(const std::string& path, std::string_view text);

// The full path of `name` found in the program's folder, the current folder, the Windows
// directory stand-in, then each folder of PATH; empty when not found. A name with a folder part is
// only checked as it stands.
std::string searchFile(std::string_view name);

}  // namespace qv::platform
