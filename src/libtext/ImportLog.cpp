/*
 * Keeps one log stream and one problem count for the whole process, and asks the installed host
 * where the file goes and how it is shown. Text is accepted only between OpenImportLog and
 * CloseImportLog. ShowImportLog closes the file, passes its path to the host and starts an empty
 * log.
 */
#include "libtext/ImportLog.h"

#include <cstdio>
#include <iostream>

#include "platform/Files.h"
#include "shell/FileViewer.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"

namespace qv::libtext {

namespace {

// The log of the process: its stream (a file, standard output, or none) and problem count.
struct LogState {
    // The stream is closed with fclose only when toFile is set; standard output is merely flushed,
    // as the rest of the process still uses it.
    std::FILE* stream = nullptr;
    bool toFile = false;
    int problems = 0;
    ImportLogHost* host = nullptr;
};

LogState& state() {
    static LogState s;
    return s;
}

PrintLogHost& defaultHost() {
    static PrintLogHost host;
    return host;
}

}  // namespace

EditorLogHost::EditorLogHost(std::function<std::string()> projectDirectory)
    : projectDirectory_(std::move(projectDirectory)) {}

std::string EditorLogHost::projectDirectory() {
    // Calling an empty std::function would throw, so a missing callback counts as an empty
    // directory.
    return projectDirectory_ ? projectDirectory_() : std::string();
}

void EditorLogHost::showLog(const std::string& path) {
    shell::fileViewer().show(path);
}

PrintLogHost::PrintLogHost(std::string projectDirectory)
    : projectDirectory_(std::move(projectDirectory)), out_(&std::cout) {}

PrintLogHost::PrintLogHost(std::string projectDirectory, std::ostream& out)
    : projectDirectory_(std::move(projectDirectory)), out_(&out) {}

void PrintLogHost::showLog(const std::string& path) {
    std::string text;
    if (platform::readFile(path, text)) {
        *out_ << text;
        out_->flush();
    }
}

ImportLogHost* setImportLogHost(ImportLogHost* host) {
    // The host is borrowed, not owned: it must live until another one is installed.
    ImportLogHost* previous = state().host;
    state().host = host;
    return previous;
}

ImportLogHost& importLogHost() {
    return state().host != nullptr ? *state().host : defaultHost();
}

std::string importLogPath() {
    // No separator is added: "work/" gives "work/rizoriz.err", but "work" gives "workrizoriz.err".
    return importLogHost().projectDirectory() + std::string(kImportLogName);
}

bool importLogIsOpen() {
    return state().stream != nullptr;
}

int OpenImportLog() {
    // A log still open is closed first, so that its stream is not lost when the pointer is
    // overwritten.
    CloseImportLog();
    LogState& s = state();
    s.problems = 0;
    s.stream = std::fopen(importLogPath().c_str(), "w+b");
    if (s.stream != nullptr) {
        s.toFile = true;
        return 0;
    }
    s.stream = stdout;
    s.toFile = false;
    return -1;
}

void CloseImportLog() {
    LogState& s = state();
    if (s.stream != nullptr && s.toFile) {
        std::fclose(s.stream);
    } else if (s.stream != nullptr) {
        std::fflush(s.stream);
    }
    s.stream = nullptr;
    s.toFile = false;
}

void ShowImportLog() {
    writeImportLog("\n");
    CloseImportLog();
    std::string path = importLogPath();
    if (platform::fileExists(path)) {
        importLogHost().showLog(path);
        // This empties the file and sets the count to 0, so the count has to be read before
        // ShowImportLog is called.
        OpenImportLog();
    } else {
        shell::ShowMessage(shell::kStrCannotShowFile, shell::kMsgWarning, path.c_str());
    }
}

bool writeImportLog(std::string_view text) {
    LogState& s = state();
    if (s.stream == nullptr) {
        return false;
    }
    std::fwrite(text.data(), 1, text.size(), s.stream);
    std::fflush(s.stream);
    return true;
}

int importLogProblems() {
    return state().problems;
}

void countImportLogProblem() {
    ++state().problems;
}

}  // namespace qv::libtext
