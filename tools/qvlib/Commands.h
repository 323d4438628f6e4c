#pragma once
// The subcommands of qvlib. Each lives in a file of its own and adds itself to the command
// line parser through one entry of the table in Commands.cpp.

#include <functional>
#include <iosfwd>
#include <vector>

namespace CLI {
class App;
}

namespace qv::tools {

// Exit codes of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitProblem = 1;  // the file was read and has a problem
inline constexpr int kExitCannot = 2;   // usage, a file that cannot be opened or created, or
                                        // is not a section file

struct CommandIo {
    std::ostream& out;
    std::ostream& err;
};

// Set by a subcommand's parser callback: what to run once the command line is parsed.
using CommandRun = std::function<int(CommandIo&)>;

// Adds one subcommand to `app`; when it is chosen, its callback stores its action in `run`.
using AddCommand = void (*)(CLI::App& app, CommandRun& run);

const std::vector<AddCommand>& qvlibCommands();

void addHeaderCommand(CLI::App& app, CommandRun& run);
void addListCommand(CLI::App& app, CommandRun& run);
void addCheckCommand(CLI::App& app, CommandRun& run);
void addCreateCommand(CLI::App& app, CommandRun& run);
void addImportCommand(CLI::App& app, CommandRun& run);
void addExportCommand(CLI::App& app, CommandRun& run);
void addLibsCommand(CLI::App& app, CommandRun& run);
void addNewLibraryCommand(CLI::App& app, CommandRun& run);
void addShowCommand(CLI::App& app, CommandRun& run);

}  // namespace qv::tools
