/*
 * Locks byte ranges with open file description locks and whole files with flock, turning errno
 * into a small set of results. Both kinds belong to the open file rather than the process, so two
 * separate opens in one program exclude each other just as two programs do. Only lockRange waits,
 * by polling; the other calls answer at once.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace qv::platform {
namespace {

// A write lock needs a descriptor open for writing, so a read-only one takes a shared lock and
// readers do not block each other.
short lockTypeFor(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return (flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) ? F_RDLCK : F_WRLCK;
}

// Systems may report a conflicting lock as either EAGAIN or EACCES. Busy is the one result
// lockRange retries.
LockResult classify(int err) {
    switch (err) {
        case EAGAIN:
        case EACCES:
            return LockResult::Busy;
        case ENOLCK:
        case EOPNOTSUPP:
            return LockResult::Unsupported;
        default:
            return LockResult::Error;
    }
}

LockResult setLock(int fd, std::int64_t start, std::int64_t length, short type) {
    if (start < 0 || length < 0) {
        return LockResult::Error;
    }
    // To fcntl a length of 0 means "to the end of the file", so an empty range must succeed here
    // without locking anything.
    if (length == 0) {
        return LockResult::Locked;
    }
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;  // required for open file description locks
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
        return LockResult::Locked;
    }
    return classify(errno);
}

}  // namespace

LockResult tryLockRange(int fd, std::int64_t start, std::int64_t length) {
    return setLock(fd, start, length, lockTypeFor(fd));
}

LockResult lockRange(int fd, std::int64_t start, std::int64_t length, const LockWait& wait) {
    using Clock = std::chrono::steady_clock;
    LockResult r = tryLockRange(fd, start, length);
    if (r != LockResult::Busy) {
        return r;
    }
    // With no attempts the deadline is already now, and the single try above is the whole effort.
    const auto deadline = Clock::now() + wait.interval * (wait.attempts > 0 ? wait.attempts : 0);
    // Short sleeps at first so a lock that is held only for one index operation is picked
    // up quickly; longer ones later so a long wait costs little.
    auto pause = std::chrono::microseconds(50);
    const auto longest = std::chrono::microseconds(2000);
    while (Clock::now() < deadline) {
        // The last sleep is cut to the time left, so one more try happens at about the deadline.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        std::this_thread::sleep_for(pause < left ? pause : left);
        r = tryLockRange(fd, start, length);
        if (r != LockResult::Busy) {
            return r;
        }
        // The pauses run 50, 100, 200 and so on to 1600, then stay at 3200 microseconds.
        if (pause < longest) {
            pause *= 2;
        }
    }
    return LockResult::Busy;
}

bool unlockRange(int fd, std::int64_t start, std::int64_t length) {
    return setLock(fd, start, length, F_UNLCK) == LockResult::Locked;
}

// Calling this again on the same open file converts the lock it already holds.
LockResult holdShareMode(int fd, ShareMode mode) {
    int op = (mode == ShareMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd, op) == 0) {
        return LockResult::Locked;
    }
    if (errno == EWOULDBLOCK) {
        return LockResult::Busy;
    }
    return classify(errno);
}

}  // namespace qv::platform
