/*
 * Exercises byte-range locks and share modes through several descriptors opened on one 100-byte
 * file within a single process, so conflicts arise between descriptors and not between processes.
 * The fixture writes the file before a test opens it, and Fd closes its descriptor at the end of
 * the scope. tryLockRange and holdShareMode report a conflict as Busy, while lockRange retries
 * within the rounds it is given.
 */
#include "platform/FileLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace qv::platform {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

// A descriptor that closes itself.
struct Fd {
    // A failed open leaves fd at -1, which the destructor skips.
    explicit Fd(const std::string& path, int flags = O_RDWR) : fd(::open(path.c_str(), flags)) {}
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd;
};

class FileLockTest : public ::testing::Test {
  protected:
    void SetUp() override { test::writeFile(path, std::string(100, 'x')); }
    TempDir dir;
    std::string path = dir.file("f");
};

TEST_F(FileLockTest, TwoDescriptorsInOneProcessConflictOnOverlapOnly) {
    Fd a(path), b(path);
    ASSERT_EQ(tryLockRange(a.fd, 0, 24), LockResult::Locked);
    // The first lock covers bytes 0 to 23, so one byte at 23 overlaps it, while a range from 24
    // only touches it.
    EXPECT_EQ(tryLockRange(b.fd, 23, 1), LockResult::Busy);
    EXPECT_EQ(tryLockRange(b.fd, 24, 10), LockResult::Locked);
    // The holder may lock again over its own range.
    EXPECT_EQ(tryLockRange(a.fd, 0, 24), LockResult::Locked);
    EXPECT_TRUE(unlockRange(a.fd, 0, 24));
    EXPECT_EQ(tryLockRange(b.fd, 0, 24), LockResult::Locked);
}

TEST_F(FileLockTest, ZeroLengthNeverMeansToTheEnd) {
    Fd a(path), b(path);
    // For fcntl a length of 0 means up to the end of the file. Taken that way, this lock would
    // make the next one, over bytes 50 to 99, Busy.
    EXPECT_EQ(tryLockRange(a.fd, 50, 0), LockResult::Locked);
    EXPECT_EQ(tryLockRange(b.fd, 50, 50), LockResult::Locked);
    EXPECT_TRUE(unlockRange(a.fd, 50, 0));
    EXPECT_EQ(tryLockRange(a.fd, -1, 5), LockResult::Error);
}

TEST_F(FileLockTest, ReadOnlyDescriptorTakesReadLocksThatKeepWritersOut) {
    Fd r1(path, O_RDONLY), r2(path, O_RDONLY), w(path);
    ASSERT_EQ(tryLockRange(r1.fd, 0, 24), LockResult::Locked);
    EXPECT_EQ(tryLockRange(r2.fd, 0, 24), LockResult::Locked);
    EXPECT_EQ(tryLockRange(w.fd, 0, 24), LockResult::Busy);
}

TEST_F(FileLockTest, WaitingGivesUpAfterItsRounds) {
    Fd a(path), b(path);
    ASSERT_EQ(tryLockRange(a.fd, 0, 24), LockResult::Locked);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(lockRange(b.fd, 0, 24, LockWait{3, 20ms}), LockResult::Busy);
    auto waited = std::chrono::steady_clock::now() - t0;
    // Three rounds of 20 ms make 60 ms, so a wait that left out one of the pauses would fall below
    // this bound.
    EXPECT_GE(waited, 55ms);
}

TEST_F(FileLockTest, WaiterGetsTheLockSoonAfterRelease) {
    Fd a(path), b(path);
    ASSERT_EQ(tryLockRange(a.fd, 0, 24), LockResult::Locked);
    std::thread releaser([&] {
        std::this_thread::sleep_for(60ms);
        unlockRange(a.fd, 0, 24);
    });
    // The release comes after about 60 ms, well inside the ten rounds of 1000 ms, so Busy here
    // would mean that it was missed.
    EXPECT_EQ(lockRange(b.fd, 0, 24, LockWait{10, 1000ms}), LockResult::Locked);
    releaser.join();
}

TEST_F(FileLockTest, SharingModes) {
    Fd ex(path), other(path), s1(path), s2(path);
    ASSERT_EQ(holdShareMode(ex.fd, ShareMode::Exclusive), LockResult::Locked);
    EXPECT_EQ(holdShareMode(other.fd, ShareMode::Exclusive), LockResult::Busy);
    EXPECT_EQ(holdShareMode(s1.fd, ShareMode::Shared), LockResult::Busy);
    ::close(ex.fd);
    // Without this the destructor would close the same number again, and by then it could belong
    // to another open file.
    ex.fd = -1;
    EXPECT_EQ(holdShareMode(s1.fd, ShareMode::Shared), LockResult::Locked);
    EXPECT_EQ(holdShareMode(s2.fd, ShareMode::Shared), LockResult::Locked);
    EXPECT_EQ(holdShareMode(other.fd, ShareMode::Exclusive), LockResult::Busy);
}

}  // namespace
}  // namespace qv::platform
