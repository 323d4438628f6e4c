/*
 * Starts other programs, either waiting for the exit code or letting them run on. An argument
 * vector passes through cArgs into posix_spawnp, which searches PATH for a bare name. runAndWait
 * collects the child itself; startDetached puts an intermediate process in between and learns the
 * outcome through a pipe. splitCommandLine turns configured text into such a vector, and
 * programExists tests for a program without starting it.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace qv::platform {
namespace {

// The pointers refer to the strings in `argv`, which must stay alive and unchanged while the
// result is used. The closing null marks the end of the list for posix_spawnp.
std::vector<char*> cArgs(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        out.push_back(const_cast<char*>(a.c_str()));
    }
    out.push_back(nullptr);
    return out;
}

// posix_spawnp, in `workDir` when one is given. glibc reports a failed chdir or exec of the
// child as the spawn's own result, so "could not start" never looks like an exit code.
pid_t spawn(const std::vector<std::string>& argv, const std::string& workDir, std::string& error) {
    if (argv.empty() || argv[0].empty()) {
        error = "no program given";
        return -1;
    }
    std::vector<char*> args = cArgs(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int rc = 0;
    if (!workDir.empty()) {
        rc = posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    }
    pid_t pid = -1;
    if (rc == 0) {
        rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Both spawn calls return an error number directly, not through errno, so rc is what gets
    // translated.
    if (rc != 0) {
        error = argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

}  // namespace

ProcessResult runAndWait(const std::vector<std::string>& argv, const std::string& workDir) {
    ProcessResult result;
    pid_t pid = spawn(argv, workDir, result.error);
    if (pid < 0) {
        return result;
    }
    result.started = true;
    int status = 0;
    // A signal handler may interrupt the wait, which is then repeated. On another failure the
    // child had still started, so `started` stays true and only the exit code is unknown.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.exitCode = -1;
            return result;
        }
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // A child ended by signal 9 gives 137.
        result.exitCode = 128 + WTERMSIG(status);
    }
    return result;
}

bool startDetached(const std::vector<std::string>& argv, std::string* error) {
    // Started from a short-lived intermediate child, so the program is adopted by init and
    // reaped there: no zombie, and no thread of ours waiting for it.
    if (argv.empty() || argv[0].empty()) {
        if (error) {
            *error = "no program given";
        }
        return false;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        if (error) {
            *error = std::strerror(errno);
        }
        return false;
    }
    pid_t mid = ::fork();
    if (mid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        if (error) {
            *error = std::strerror(errno);
        }
        return false;
    }
    if (mid == 0) {
        ::close(fds[0]);
        std::vector<char*> args = cArgs(argv);
        pid_t pid = -1;
        int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
        // Sends zero or the spawn's error number; the parent blocks in read until it arrives.
        ssize_t ignored = ::write(fds[1], &rc, sizeof rc);
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent's write end is already closed, so if the intermediate dies before writing, read
    // returns 0 and does not block, and the caller gets the message for ECHILD.
    int rc = -1;
    ssize_t n;
    do {
        n = ::read(fds[0], &rc, sizeof rc);
    } while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    int status;
    // Reaps the intermediate, which exits right after its write; the program itself is not waited
    // for.
    while (::waitpid(mid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n != static_cast<ssize_t>(sizeof rc) || rc != 0) {
        if (error) {
            *error =
                argv[0] + ": " + std::strerror(n == static_cast<ssize_t>(sizeof rc) ? rc : ECHILD);
        }
        return false;
    }
    return true;
}

std::vector<std::string> splitCommandLine(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
            // Set at the quote so that "" yields an empty word. Quotes may also open inside a
            // word: a"b c"d becomes the single word ab cd. An unclosed quote runs to the end of
            // the text.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

bool programExists(std::string_view program) {
    if (program.empty()) {
        return false;
    }
    std::string name(program);
    if (name.find('/') != std::string::npos) {
        return ::access(name.c_str(), X_OK) == 0;
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    // The test comes before the check for the last entry, so an unset or empty PATH still tries
    // the current folder once.
    while (true) {
        std::size_t colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        // An empty entry means the current folder.
        std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        if (colon == std::string_view::npos) {
            return false;
        }
        folders.remove_prefix(colon + 1);
    }
}

}  // namespace qv::platform
