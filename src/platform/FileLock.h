#pragma once
// Byte-range locks and sharing modes on open files.
//
// Range locks are open file description locks: two descriptors opened separately on one file
// conflict even inside one process, as two handles do on the system the library files come
// from. A descriptor opened for reading only takes read locks (they still wait for and keep
// out the write locks of writers); one opened for writing takes write locks.
//
// Sharing modes are whole-file `flock` locks taken without waiting: an exclusive open holds
// an exclusive one, a shared open a shared one, so an exclusive open of a file that is open
// elsewhere, and any open of a file held exclusively, are refused.

#include <chrono>
#include <cstdint>

namespace qv::platform {

enum class LockResult {
    Locked,       // granted (or released)
    Busy,         // held by someone else
    Unsupported,  // the file system has no such locks
    Error,        // anything else (bad descriptor, bad range)
};

// How long a waiting lock request keeps trying: `attempts` rounds of at most `interval` each.
// The waiter polls inside each round, so it gets the lock soon after it is released rather
// than at the next round.
struct LockWait {
    int attempts = 10;
    std::chrono::milliseconds interval{1000};
};

// One non-waiting try on [start, start + length). A zero length locks nothing and succeeds
// (it never means "to the end of the file" here).
LockResult tryLockRange(int fd, std::int64_t start, std::int64_t length);

// Tries until granted or until `wait` is used up (then Busy).
LockResult lockRange(int fd, std::int64_t start, std::int64_t length, const LockWait& wait = {});

// Releases [start, start + length); a zero length is a successful no-op.
bool unlockRange(int fd, std::int64_t start, std::int64_t length);

enum class ShareMode { Exclusive, Shared };

// Takes the sharing mode for `fd` without waiting; it lasts until the descriptor is closed.
// Busy when the file is held in a conflicting mode elsewhere; Unsupported when the file
// system has no such locks (the open then goes on unguarded).
LockResult holdShareMode(int fd, ShareMode mode);

}  // namespace qv::platform
