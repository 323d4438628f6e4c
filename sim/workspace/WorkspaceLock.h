#pragma once
// One program at a time on a workspace: a program that opens one takes its lock for its whole
// run, and a second is refused at once with who holds it, or waits for it to be released. The
// lock is an open file description lock on the workspace's lock file, so the kernel releases
// it when the holder ends, however it ends: a crash never leaves the workspace locked. The file
// holds the holder's process id and program name while it is held, for the refusal to name.

#include <chrono>
#include <functional>
#include <string>

namespace qv::workspace {

inline constexpr const char* kLockFile = "workspace.lock";

class WorkspaceLock {
  public:
    WorkspaceLock() = default;
    ~WorkspaceLock();
    WorkspaceLock(const WorkspaceLock&) = delete;
    WorkspaceLock& operator=(const WorkspaceLock&) = delete;

    // Takes the lock of the workspace in `folder`, trying for up to `wait` while another
    // process holds it (`waiting` is told once, with the text saying who holds it). False, with
    // the reason, when the folder is not a usable workspace (workspaceProblem), the lock file
    // cannot be opened, or the lock is still held when the wait is up ("the workspace DIR is in
    // use by process PID (PROGRAM)"). On a file system without such locks it goes on unlocked.
    bool acquire(const std::string& folder, std::chrono::milliseconds wait, std::string* error,
                 const std::function<void(const std::string&)>& waiting = {});
    void release();
    bool held() const { return fd_ >= 0; }
    // After a refused acquire: whether another process held the lock (rather than the folder
    // being unusable).
    bool wasInUse() const { return inUse_; }

  private:
    int fd_ = -1;
    bool inUse_ = false;
};

}  // namespace qv::workspace
