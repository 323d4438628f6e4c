#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"
#include "sectionfile/EngineFile.h"

namespace qv::sectionfile {
namespace {

// Positioned transfers (pread/pwrite) at a position kept here: one system call per transfer,
// with the seek-then-transfer behaviour of a plain descriptor.
class PosixEngineFile final : public EngineFile {
  public:
    explicit PosixEngineFile(int fd) : fd_(fd) {}
    ~PosixEngineFile() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    PosixEngineFile(const PosixEngineFile&) = delete;
    PosixEngineFile& operator=(const PosixEngineFile&) = delete;

    bool seek(std::int64_t offset) override {
        if (fd_ < 0 || offset < 0) {
            return false;
        }
        pos_ = offset;
        return true;
    }

    bool seekEnd(std::int64_t& end) override {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
            return false;
        }
        pos_ = end = st.st_size;
        return true;
    }

    std::int64_t read(void* buffer, std::int64_t size) override {
        auto* p = static_cast<char*>(buffer);
        std::int64_t done = 0;
        while (done < size) {
            ssize_t n = ::pread(fd_, p + done, static_cast<std::size_t>(size - done), pos_ + done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return done > 0 ? done : -1;
            }
            if (n == 0) {
                break;
            }
            done += n;
        }
        pos_ += done;
        return done;
    }

    std::int64_t write(const void* buffer, std::int64_t size) override {
        const auto* p = static_cast<const char*>(buffer);
        std::int64_t done = 0;
        while (done < size) {
            ssize_t n = ::pwrite(fd_, p + done, static_cast<std::size_t>(size - done), pos_ + done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                if (done == 0) {
                    return -1;
                }
                break;
            }
            done += n;
        }
        pos_ += done;
        return done;
    }

    platform::LockResult lock(std::int64_t start, std::int64_t length,
                              const platform::LockWait* wait) override {
        return wait ? platform::lockRange(fd_, start, length, *wait)
                    : platform::tryLockRange(fd_, start, length);
    }

    bool unlock(std::int64_t start, std::int64_t length) override {
        return platform::unlockRange(fd_, start, length);
    }

    bool close() override {
        if (fd_ < 0) {
            return true;
        }
        int fd = fd_;
        fd_ = -1;  // released by the kernel even when close reports an error
        return ::close(fd) == 0;
    }

  private:
    int fd_;
    std::int64_t pos_ = 0;
};

}  // namespace

namespace {

// A file its owner may not write is opened for reading only, whoever runs the program (also
// an administrator, whom the system would let write): the user protected it. A new file is
// not made in a folder its owner may not write either.
bool protectedFromWriting(const std::string& path, FileAccess access) {
    if (access == FileAccess::ReadOnly) {
        return false;
    }
    if (platform::isWriteProtected(path)) {
        return true;
    }
    if (access != FileAccess::Create || platform::fileExists(path)) {
        return false;
    }
    const size_t slash = path.find_last_of('/');
    return slash != std::string::npos &&
           platform::isWriteProtected(slash == 0 ? std::string("/") : path.substr(0, slash));
}

}  // namespace

std::unique_ptr<EngineFile> openPosixEngineFile(const std::string& path, FileAccess access,
                                                platform::ShareMode sharing) {
    if (protectedFromWriting(path, access)) {
        errno = EACCES;
        return nullptr;
    }
    // Non-blocking only for the open itself, so that a FIFO given as a library path cannot
    // hang the program; it is refused below as not a regular file.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (access) {
        case FileAccess::Create:
            flags |= O_RDWR | O_CREAT;
            break;
        case FileAccess::ReadWrite:
            flags |= O_RDWR;
            break;
        case FileAccess::ReadOnly:
            flags |= O_RDONLY;
            break;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Take the sharing mode before emptying a file, so that a file held exclusively elsewhere
    // is refused rather than cut short under its owner.
    if (platform::holdShareMode(fd, sharing) == platform::LockResult::Busy) {
        ::close(fd);
        return nullptr;
    }
    if (access == FileAccess::Create && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixEngineFile>(fd);
}

}  // namespace qv::sectionfile
