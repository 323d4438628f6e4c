#include "platform/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace qv::platform {
namespace {

std::atomic<bool> gSynced{true};

// The file a path names after following symbolic links, so that a rewrite replaces the file
// and leaves the link in place. A link that points nowhere names the file it would create.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) {
            return current;
        }
        std::string target(buf.data(), static_cast<std::size_t>(n));
        if (target.front() != '/') {
            std::size_t slash = current.rfind('/');
            target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) +
                     target;
        }
        current = std::move(target);
    }
    return path;  // a loop of links: the open reports it
}

bool writeAllTo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// A new file beside `target`, made here and nowhere else (never through a link someone left
// under its name). Its name is the target's with a suffix; a name too long for the folder
// falls back to a short one.
int makeSibling(const std::string& target, std::string& made) {
    const std::string pid = std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".qvtmp" + pid + (attempt ? "." + std::to_string(attempt) : "");
        for (const std::string& name : {target + suffix, folderOf(target) + suffix}) {
            int fd =
                ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0) {
                made = name;
                return fd;
            }
            if (errno != ENAMETOOLONG) {
                break;
            }
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

FileWriteResult failed(const std::string& what, int error) {
    return {false, what + ": " + std::strerror(error)};
}

}  // namespace

FileWriteResult writeFileAtomically(const std::string& path, std::string_view text) {
    const std::string target = followLinks(path);
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    std::string sibling;
    int fd = makeSibling(target, sibling);
    if (fd < 0) {
        return failed("cannot write " + target + " (no new file can be made beside it)", errno);
    }
    bool ok = true;
    if (existed) {
        // The owner first: changing it may clear mode bits that the mode then restores.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            ok = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0 || errno == EPERM;
        }
        ok = ok && ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    const bool synced = gSynced.load();
    ok = ok && writeAllTo(fd, text) && (!synced || ::fsync(fd) == 0);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        // Out of room or over a limit: the file itself stays as it was.
        ::unlink(sibling.c_str());
        return failed("cannot write " + target, error);
    }
    if (::rename(sibling.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(sibling.c_str());
        return failed("cannot replace " + target, error);
    }
    // The rename itself reaches the disk with the folder; a folder that cannot be synced
    // still holds the new file.
    int folder = synced ? ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

void setWritesSyncedToDisk(bool synced) {
    gSynced.store(synced);
}

}  // namespace qv::platform
