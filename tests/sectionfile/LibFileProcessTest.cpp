// Several processes on one shared file, as this program and the layout application are.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FileLock.h"
#include "sectionfile/EngineTestSupport.h"

namespace qv::sectionfile::test {
namespace {

using namespace std::chrono_literals;

// Runs `body` in a child process; its result is the child's exit code.
pid_t spawn(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    return pid;
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A one-way channel for "go on" messages between parent and child.
struct Channel {
    Channel() { EXPECT_EQ(::pipe(fds), 0); }
    ~Channel() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void send() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
    // False when nothing arrives within 30 s (the other side has failed).
    bool receive() {
        pollfd p{fds[0], POLLIN, 0};
        char c;
        return ::poll(&p, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1;
    }
    int fds[2];
};

std::string processKey(int child, int i) {
    return keyNumber(child == 3 ? 4 * (1999 - i) + 3 : 4 * i + child);
}

class LibFileProcesses : public EngineTest {};
class FourProcesses : public LibFileProcesses, public ::testing::WithParamInterface<bool> {};

// Four processes store 2000 keys each, one by one or in batches (committed whenever a batch
// has held the header for 20 ms), with the real lock waits.
TEST_P(FourProcesses, InsertIntoOneSharedFile) {
    const bool batched = GetParam();
    ASSERT_EQ(LibFileCreate(path, 256, 3), LF_OK);
    std::vector<pid_t> children;
    for (int c = 0; c < 4; ++c) {
        children.push_back(spawn([&, c] {
            LibFileInit();
            LibFileSetLockWait({});  // the real ten seconds: four processes contend
            LibFileSetBatchTimes(20ms, 5ms);
            std::vector<unsigned char> cache(10240);
            int ro = 0, h = -1;
            // Two with a cache (the generation rule), two without; the fourth inserts
            // descending, so its inserts move most of the index.
            if (LibFileOpen(path, 1, c < 2 ? 10240 : 0, c < 2 ? cache.data() : nullptr, ro, h)) {
                return 2;
            }
            for (int i = 0; i < 2000; ++i) {
                std::string key = processKey(c, i);
                std::string body = bodyFor(key, 200 + (i * 37) % 401);
                if (!batched) {
                    if (LibFileResult rc = store(h, key, body)) {
                        return 10 + rc;
                    }
                    continue;
                }
                LibFileEntry e = entryFor(key, static_cast<int>(body.size()));
                if (LibFileResult rc = LibFileBatchInsert(h, e)) {
                    return 30 + rc;
                }
                if (LibFileWriteData(h, e, 0, e.dataLength, body.data()) ||
                    LibFileUnlockRecord(h, e)) {
                    return 4;
                }
                if (LibFileBatchDue(h) && LibFileCommitBatch(h) != LF_OK) {
                    return 5;
                }
            }
            if (LibFileCommitBatch(h) != LF_OK) {
                return 6;
            }
            return LibFileClose(h) == LF_OK ? 0 : 3;
        }));
    }
    for (pid_t pid : children) {
        EXPECT_EQ(exitCodeOf(pid), 0);
    }

    qv::test::ToolRun check = qv::test::runTool(qv::test::builtProgram("qvlib"), {"check", path});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out, "ok\n");

    int h = open(path, 1);
    EXPECT_EQ(header(h).count, 8000);
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 2000; ++i) {
            std::string key = processKey(c, i);
            ASSERT_EQ(fetch(h, key), bodyFor(key, 200 + (i * 37) % 401)) << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OneByOneAndBatched, FourProcesses, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Batched" : "OneByOne");
                         });

// A process that batches without a pause between its inserts still lets a process waiting for
// the header in between its batches: each look-up of the other process gets the lock within
// its wait (ten tries, 100 ms apart), while the batches hold it for 50 ms each. Without the
// turn after each batch the other process would wait in vain.
TEST_F(LibFileProcesses, ProcessWaitingForTheHeaderIsServedBetweenBatches) {
    ASSERT_EQ(LibFileCreate(path, 4096, 3), LF_OK);
    LibFileSetBatchTimes(50ms, 5ms);
    int h = open(path, 1);
    LibFileEntry first = entryFor("A", 1);
    ASSERT_EQ(LibFileBatchInsert(h, first), LF_OK);
    ASSERT_EQ(LibFileCommitBatch(h), LF_OK);

    Channel started;
    pid_t child = spawn([&] {
        LibFileInit();
        LibFileSetLockWait({10, 100ms});
        int ro = 1, ch = -1;
        if (LibFileOpen(path, 1, 0, nullptr, ro, ch) != LF_OK) {
            return 2;
        }
        started.send();
        for (int i = 0; i < 8; ++i) {
            LibFileEntry e = entryFor("A");
            if (LibFileResult rc = LibFileFind(ch, e)) {
                return 10 + rc;
            }
            std::this_thread::sleep_for(20ms);
        }
        return 0;
    });
    ASSERT_TRUE(started.receive());
    int status = -1;
    for (int i = 0; status == -1; ++i) {
        LibFileEntry e = entryFor(keyNumber(i % 100000), 8);
        LibFileResult rc = LibFileBatchInsert(h, e);
        ASSERT_TRUE(rc == LF_OK || rc == LF_DUPLICATE || rc == LF_INDEX_FULL) << rc;
        if (LibFileBatchDue(h)) {
            ASSERT_EQ(LibFileCommitBatch(h), LF_OK);
            int st = 0;
            if (::waitpid(child, &st, WNOHANG) == child) {
                status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
            }
        }
    }
    ASSERT_EQ(LibFileCommitBatch(h), LF_OK);
    EXPECT_EQ(status, 0);
}

TEST_F(LibFileProcesses, InsertedBodyStaysLockedUntilUnlocked) {
    ASSERT_EQ(LibFileCreate(path, 8, 3), LF_OK);
    int h = open(path, 1);
    LibFileEntry e = entryFor("BODY", 100);
    ASSERT_EQ(LibFileInsert(h, e), LF_OK);

    Channel toParent, toChild;
    pid_t child = spawn([&] {
        int fd = ::open(path.c_str(), O_RDWR);
        // Waits in vain while the inserting process holds the range...
        if (platform::lockRange(fd, e.dataOffset, e.dataLength, {2, 30ms}) !=
            platform::LockResult::Busy) {
            return 4;
        }
        if (platform::tryLockRange(fd, e.dataOffset + e.dataLength, 10) !=
            platform::LockResult::Locked) {
            return 5;  // ...which is exactly the body
        }
        toParent.send();
        toChild.receive();
        // ...and gets it once the record is unlocked.
        auto t0 = std::chrono::steady_clock::now();
        if (platform::lockRange(fd, e.dataOffset, e.dataLength, {10, 1000ms}) !=
            platform::LockResult::Locked) {
            return 6;
        }
        return std::chrono::steady_clock::now() - t0 < 5s ? 0 : 7;
    });
    ASSERT_TRUE(toParent.receive());
    ASSERT_EQ(LibFileWriteData(h, e, 0, 5, "hello"), LF_OK);
    ASSERT_EQ(LibFileUnlockRecord(h, e), LF_OK);
    toChild.send();
    EXPECT_EQ(exitCodeOf(child), 0);
}

TEST_F(LibFileProcesses, GrowingTheIndexWaitsForOtherProcessesRecordLocks) {
    ASSERT_EQ(LibFileCreate(path, 4, 3), LF_OK);
    int h = open(path, 1);
    for (const char* k : {"A", "B", "C"}) {
        ASSERT_EQ(store(h, k, k), LF_OK);
    }
    LibFileEntry held = entryFor("D", 20);
    ASSERT_EQ(LibFileInsert(h, held), LF_OK);  // the index is full; D's body stays locked

    Channel toParent, toChild;
    pid_t child = spawn([&] {
        LibFileInit();
        LibFileSetLockWait({2, 30ms});
        int ro = 0, ch = -1;
        if (LibFileOpen(path, 1, 0, nullptr, ro, ch) != LF_OK) {
            return 2;
        }
        LibFileEntry e = entryFor("E", 10);
        if (LibFileInsert(ch, e) != LF_LOCK_FAILED) {
            return 3;
        }
        LibFileHeader hd;
        if (LibFileReadHeader(ch, hd) != LF_OK || hd.capacity != 4 || hd.count != 4) {
            return 4;
        }
        toParent.send();
        toChild.receive();
        LibFileSetLockWait({10, 1000ms});
        if (store(ch, "E", "0123456789") != LF_OK) {
            return 5;
        }
        return 0;
    });
    ASSERT_TRUE(toParent.receive());
    ASSERT_EQ(LibFileWriteData(h, held, 0, 20, "twenty bytes of body"), LF_OK);
    ASSERT_EQ(LibFileUnlockRecord(h, held), LF_OK);
    toChild.send();
    ASSERT_EQ(exitCodeOf(child), 0);
    EXPECT_EQ(header(h).capacity, 8);
    EXPECT_EQ(fetch(h, "D"), "twenty bytes of body");
    EXPECT_EQ(fetch(h, "E"), "0123456789");
}

}  // namespace
}  // namespace qv::sectionfile::test
