/*
 * Reads a whole text file under a size limit, and replaces files by writing a temporary one in the
 * same folder and renaming it over the path. The single save and the staged batch share one
 * helper, which refuses protected paths, writes the temporary and gives it its permissions. A
 * batch is filled by staging each file and then committed; in between, the list of staged entries
 * owns the temporaries, and the destructor removes whatever is still listed. A failed system
 * call's errno is saved before any cleanup that could change it, and then worded into a message
 * that starts with the path.
 */
#include "designdata/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"

namespace qv::designdata {
namespace {

Error fileError(const std::string& path, std::string_view what) {
    return Error{path + ": " + std::string(what)};
}

// The system's text is put in parentheses after `what`, so its first letter is lowered: "a.txt:
// cannot be opened (no such file or directory)".
Error systemError(const std::string& path, std::string_view what, int error) {
    std::string why = std::strerror(error);
    if (!why.empty()) {
        why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
    }
    return fileError(path, std::string(what) + " (" + why + ")");
}

enum class ReadOutcome { Done, Failed, TooLarge };

ReadOutcome readAll(int fd, std::string& out) {
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ReadOutcome::Failed;
        }
        if (n == 0) {
            return ReadOutcome::Done;
        }
        // Tested before appending, so `out` stays within the limit even when the file grows after
        // its size was taken. A file of exactly the limit is accepted.
        if (out.size() + static_cast<size_t>(n) > kMaxTextFileSize) {
            return ReadOutcome::TooLarge;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // A write may take only part of the text; what is left is offered again on the next round.
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// An existing file keeps its permissions; a new one is readable by all.
mode_t modeFor(const std::string& path) {
    struct stat st {};
    // The mask drops the file type bits of st_mode and keeps the set-ID and sticky bits along with
    // the permissions.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

// A file whose owner may not write it, or one in such a folder, is refused: a rename would
// replace it all the same.
Result<void> refuseProtected(const std::string& path) {
    if (platform::isWriteProtected(path)) {
        return fileError(path, "cannot be written (the file is read-only)");
    }
    const size_t slash = path.find_last_of('/');
    // "a.txt" gives ".", "/a.txt" gives "/" and "out/a.txt" gives "out".
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    if (platform::isWriteProtected(folder)) {
        return fileError(path, "cannot be written (the folder " + folder + " is read-only)");
    }
    return {};
}

// Writes `text` to a new temporary file beside `path` (with the permissions `path` has, or
// 0644); its name goes to `temporary`. On failure nothing is left.
Result<void> writeTemporary(const std::string& path, std::string_view text,
                            std::string& temporary) {
    if (Result<void> r = refuseProtected(path); !r) {
        return r;
    }
    const mode_t mode = modeFor(path);
    temporary = path + ".tmp-XXXXXX";
    // mkstemp replaces the X's in place, so `temporary` holds the real name from here on, also for
    // the caller.
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return systemError(path, "cannot be written", errno);
    }
    // mkstemp creates the file for its owner alone, hence the explicit mode; fchmod is not
    // narrowed by the umask.
    bool ok = writeAll(fd, text) && ::fchmod(fd, mode) == 0;
    int error = errno;
    // Some file systems report a failed write only at close, so this result counts too, but it
    // does not hide an earlier error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return systemError(path, "cannot be written", error);
    }
    return {};
}

}  // namespace

Result<std::string> loadTextFile(const std::string& path) {
    // A file its owner may not read stays unread, also by an administrator.
    if (platform::readProblem(path) == "permission denied") {
        return fileError(path, "cannot be opened (permission denied)");
    }
    // Opened without blocking, so that a pipe in place of a file is refused, not waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return systemError(path, "cannot be opened", errno);
    }
    struct stat st {};
    // The check is made on the open descriptor, so it holds for the very file that is read, even
    // if the name is given to another one meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fileError(path, "is not a regular file");
    }
    std::string text;
    // Starts as TooLarge so that a file over the limit skips the reading and ends at the last
    // return.
    ReadOutcome outcome = ReadOutcome::TooLarge;
    int error = 0;
    if (static_cast<std::uintmax_t>(st.st_size) <= kMaxTextFileSize) {
        text.reserve(static_cast<size_t>(st.st_size));
        outcome = readAll(fd, text);
        error = errno;
    }
    ::close(fd);
    switch (outcome) {
        case ReadOutcome::Done:
            return text;
        case ReadOutcome::Failed:
            return systemError(path, "cannot be read", error);
        case ReadOutcome::TooLarge:
            break;
    }
    return fileError(path, "is too large (more than " +
                               std::to_string(kMaxTextFileSize / (1024 * 1024)) + " MiB)");
}

Result<void> saveTextFile(const std::string& path, std::string_view text) {
    std::string temporary;
    if (Result<void> r = writeTemporary(path, text, temporary); !r) {
        return r;
    }
    // The rename swaps the name in one step: another program opening the path finds either the old
    // text or the whole new one.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return systemError(path, "cannot be written", error);
    }
    return {};
}

StagedFiles::~StagedFiles() {
    for (const Staged& s : staged_) {
        ::unlink(s.temporary.c_str());
    }
}

Result<void> StagedFiles::stage(const std::string& path, std::string_view text) {
    std::string temporary;
    if (Result<void> r = writeTemporary(path, text, temporary); !r) {
        return r;
    }
    // Listed only once its temporary file is complete, so a failed stage leaves the batch as it
    // was.
    staged_.push_back({path, std::move(temporary), {}});
    return {};
}

Result<void> StagedFiles::commit() {
    // The destructor no longer sees these entries, so from here every way out has to remove the
    // temporaries and backups itself.
    std::vector<Staged> pending = std::move(staged_);
    staged_.clear();
    // `failed` is the index of the first file not renamed. With three files and a failure at index
    // 1, file 0 gets its backup back, or is removed if none stood there, while files 1 and 2 lose
    // their temporaries.
    auto undo = [&](size_t failed, const std::string& path, int error) {
        for (size_t j = 0; j < failed; ++j) {
            if (pending[j].backup.empty()) {
                ::unlink(pending[j].path.c_str());
            } else {
                std::rename(pending[j].backup.c_str(), pending[j].path.c_str());
            }
        }
        for (size_t j = failed; j < pending.size(); ++j) {
            ::unlink(pending[j].temporary.c_str());
            if (!pending[j].backup.empty()) {
                ::unlink(pending[j].backup.c_str());
            }
        }
        return systemError(path, "cannot be written", error);
    };
    for (size_t i = 0; i < pending.size(); ++i) {
        Staged& s = pending[i];
        // The file being replaced keeps a second name until the whole batch is in place, so
        // that a failure can put it back; the path itself never goes missing meanwhile.
        if (::access(s.path.c_str(), F_OK) == 0) {
            std::string backup = s.path + ".old-XXXXXX";
            // mkstemp serves only to find an unused name; the file it creates is removed again
            // because link refuses a name that exists.
            int fd = ::mkstemp(backup.data());
            if (fd < 0) {
                return undo(i, s.path, errno);
            }
            ::close(fd);
            ::unlink(backup.c_str());
            if (::link(s.path.c_str(), backup.c_str()) != 0) {
                return undo(i, s.path, errno);
            }
            s.backup = std::move(backup);
        }
        if (std::rename(s.temporary.c_str(), s.path.c_str()) != 0) {
            const int error = errno;
            if (!s.backup.empty()) {
                ::unlink(s.backup.c_str());
                s.backup.clear();
            }
            return undo(i, s.path, error);
        }
    }
    // The backups go only after the last rename, since until then undo may need any of them.
    for (const Staged& s : pending) {
        if (!s.backup.empty()) {
            ::unlink(s.backup.c_str());
        }
    }
    return {};
}

std::vector<std::string> StagedFiles::paths() const {
    std::vector<std::string> out;
    for (const Staged& s : staged_) {
        out.push_back(s.path);
    }
    return out;
}

}  // namespace qv::designdata
