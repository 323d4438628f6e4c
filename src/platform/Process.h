#pragma once
// Starting programs. Always with an argument vector, never through a shell: a file path is one
// argument of its own, whatever blanks or quotes it holds.

#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

struct ProcessResult {
    bool started = false;  // false: the program could not be started at all
    int exitCode = -1;     // valid when started; 128 + signal number when killed by a signal
    std::string error;     // why it could not be started
};

// Starts argv[0] (looked up on PATH when it has no folder part) in `workDir` (the current
// folder when empty) and waits for it without a time limit.
ProcessResult runAndWait(const std::vector<std::string>& argv, const std::string& workDir = {});

// Starts the program and returns at once; the child is reaped in the background so that it
// leaves no zombie. False (with `error` set) when it could not be started.
bool startDetached(const std::vector<std::string>& argv, std::string* error = nullptr);

// True when `program` names an executable file: as it stands when it has a folder part, else
// in a folder of PATH.
bool programExists(std::string_view program);

// Splits a configured command text ("notepad -n", "\"my editor\" --wait") into words: blanks
// separate, double quotes group. Used for commands that come from settings; arguments that the
// program adds itself are appended to the vector, not to the text.
std::vector<std::string> splitCommandLine(std::string_view command);

}  // namespace qv::platform
