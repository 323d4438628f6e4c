#pragma once
// The command line of qvflow: one command on one workspace, with every choice of the options
// dialogs as an option and every question answered by one. An option not given leaves the
// value the workspace's settings file holds.

#include <optional>
#include <string>
#include <vector>

namespace qv::qvflow {

// Exit status of every command.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;   // the workflow reported a failure
inline constexpr int kExitRefused = 2;  // bad usage, or a workspace that cannot be used
                                        // or is in use (nothing in it changed)
inline constexpr int kExitDiffer = 3;   // compare ran and found the designs to differ

enum class Command { Forward, LibraryParts, Backward, Compare, Init, Board };

// How a yes/no (or yes/no/cancel) question is answered.
enum class Answer { Yes, No, Cancel };

struct FlowRequest {
    std::string workspace;
    double waitSeconds = 0;  // how long to wait for a workspace in use by another program
    bool inProcess = false;  // the tools run inside qvflow rather than as programs of their own
    Command command = Command::Forward;

    // Forward annotation ("Forward Annotation" dialog and the Library page's settings).
    std::optional<int> designMode;  // 1 Create PCB, 2 Update PCB
    std::optional<bool> passNetlist;
    std::optional<bool> passDesignRules;
    std::optional<bool> passLibraryParts;
    std::optional<std::string> library;  // the target library: a name of the library list,
                                         // or its folder followed by its name
    std::optional<int> overwriteFlag;    // 0 keep, 1 overwrite, 2 ask
    // Backward annotation ("Backward Annotation" dialog).
    std::optional<int> ecoSource;        // 1 existing ECO file, 2 netlist comparison
    std::optional<std::string> ecoFile;  // the file the open-file prompt is answered with

    // Every command that runs a workflow.
    std::optional<std::string> configuration;  // the forward/backward configuration file
    std::optional<std::string> board;          // the layout design; default the workspace's
    std::optional<Answer> answer;              // default no
    bool saveSettings = false;

    // init.
    std::string project;
    std::string design;
    std::string catalogue;
    std::string initLibrary;
    std::string initConfiguration;
};

// The outcome of reading the command line: a request to run, or an exit status at once (the
// usage printed for --help, or a usage error told on `err`).
struct ParsedCommandLine {
    std::optional<FlowRequest> request;
    int exitStatus = kExitDone;
};

ParsedCommandLine parseFlowCommandLine(int argc, char** argv);

}  // namespace qv::qvflow
