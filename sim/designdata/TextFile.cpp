#include "designdata/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv::designdata {
namespace {

Error fileError(const std::string& path, std::string_view what) {
    return Error{path + ": " + std::string(what)};
}

Error systemError(const std::string& path, std::string_view what, int error) {
    return fileError(path, std::string(what) + " (" + std::strerror(error) + ")");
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
        if (out.size() + static_cast<size_t>(n) > kMaxTextFileSize) {
            return ReadOutcome::TooLarge;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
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
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

}  // namespace

Result<std::string> loadTextFile(const std::string& path) {
    // Opened without blocking, so that a pipe in place of a file is refused, not waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return systemError(path, "cannot be opened", errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fileError(path, "is not a regular file");
    }
    std::string text;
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
    const mode_t mode = modeFor(path);
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return systemError(path, "cannot be written", errno);
    }
    bool ok = writeAll(fd, text) && ::fchmod(fd, mode) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return systemError(path, "cannot be written", error);
    }
    return {};
}

}  // namespace qv::designdata
