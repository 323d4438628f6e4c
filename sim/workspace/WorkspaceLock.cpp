#include "workspace/WorkspaceLock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "workspace/Workspace.h"

namespace qv::workspace {
namespace {

using Clock = std::chrono::steady_clock;

struct Holder {
    long pid = 0;
    std::string program;
};

// The holder as its lock file names it; nothing while it has not written itself yet, or when
// the process named has ended (what an earlier holder that was killed left behind).
std::optional<Holder> readHolder(int fd) {
    char text[256];
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) {
        return std::nullopt;
    }
    text[n] = '\0';
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    if (pid <= 0 || end == text || *end != ' ') {
        return std::nullopt;
    }
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return std::nullopt;
    }
    std::string program(end + 1, text + n);
    if (std::size_t line = program.find('\n'); line != std::string::npos) {
        program.resize(line);
    } else {
        return std::nullopt;  // still being written
    }
    return Holder{pid, program};
}

bool writeHolder(int fd) {
    const std::string text = std::to_string(::getpid()) + " " +
                             platform::fileNamePart(platform::executablePath()) + "\n";
    return ::ftruncate(fd, 0) == 0 &&
           ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

}  // namespace

WorkspaceLock::~WorkspaceLock() {
    release();
}

bool WorkspaceLock::acquire(const std::string& folder, std::chrono::milliseconds wait,
                            std::string* error,
                            const std::function<void(const std::string&)>& waiting) {
    std::string ignored;
    error = error ? error : &ignored;
    release();
    inUse_ = false;
    if (std::string problem = workspaceProblem(folder); !problem.empty()) {
        *error = std::move(problem);
        return false;
    }
    const WorkspacePaths paths(folder);
    int fd = ::open(paths.lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = "cannot lock the workspace " + paths.root + ": " + paths.lock + ": " +
                 std::strerror(errno);
        return false;
    }
    const auto deadline = Clock::now() + wait;
    bool told = false;
    // A holder writes its name right after it takes the lock; a moment is allowed for that.
    int unnamed = 0;
    for (;;) {
        platform::LockResult result = platform::tryLockRange(fd, 0, 1);
        if (result == platform::LockResult::Locked || result == platform::LockResult::Unsupported) {
            writeHolder(fd);  // only for the refusals of others to name
            fd_ = fd;
            return true;
        }
        if (result == platform::LockResult::Error) {
            *error = "cannot lock the workspace " + paths.root + ": " + paths.lock + ": " +
                     std::strerror(errno);
            ::close(fd);
            return false;
        }
        std::optional<Holder> holder = readHolder(fd);
        if (!holder && unnamed < 50) {
            ++unnamed;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const std::string text =
            "the workspace " + paths.root + " is in use by " +
            (holder ? "process " + std::to_string(holder->pid) + " (" + holder->program + ")"
                    : std::string("another process"));
        if (Clock::now() >= deadline) {
            *error = text;
            inUse_ = true;
            ::close(fd);
            return false;
        }
        if (!told && waiting) {
            waiting(text);
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void WorkspaceLock::release() {
    if (fd_ < 0) {
        return;
    }
    // Emptied, so the folder reads the same whether a program has used it or not (a name left
    // behind is ignored anyway once its process has ended).
    [[maybe_unused]] int emptied = ::ftruncate(fd_, 0);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace qv::workspace
