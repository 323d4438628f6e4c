// The simulated layout application as a program of its own: it runs on a workspace, registers
// itself (LocalServer32) in the workspace's registry file, and serves its automation objects on
// the session bus until a client quits it, its window is closed or it is ended.

#include <QWidget>
#include <cstdio>

#include "ToolProgram.h"
#include "automation/ClassRegistry.h"
#include "boardwright/BoardwrightHost.h"
#include "boardwright/BoardwrightIds.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "windows/LayoutToolWindow.h"

int main(int argc, char** argv) {
    using namespace qv;
    const char* program = "boardwright";
    toolprogram::ToolOptions options;
    if (!toolprogram::parseToolOptions(argc, argv, program, options)) {
        return 2;
    }
    workspace::WorkspacePaths paths(options.workspace);
    automation_bus::Bus* bus = toolprogram::enterWorkspace(program, paths);
    if (!bus) {
        return 2;
    }
    // The application's program path, and its LocalServer32 entry, is its installation's in the
    // workspace (its configuration file lies beside it): a launcher that starts this program.
    boardwright::BoardwrightHost host;
    std::string error;
    if (!workspace::writeToolLauncher(paths.layoutProgram, toolprogram::ownProgramPath(argv[0]),
                                      &error)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, paths.layoutProgram.c_str(),
                     error.c_str());
        return 2;
    }
    if (!host.install(paths.layoutProgram)) {
        std::fprintf(stderr, "%s: cannot write the workspace's registry file %s\n", program,
                     paths.registry.c_str());
        return 2;
    }
    boardwright::Application& application = host.start();
    if (options.open) {
        std::string board = platform::Profile(paths.description).getString("Layout", "Board", "");
        if (!board.empty() && !application.openBoard(platform::joinPath(paths.root, board))) {
            std::fprintf(stderr, "%s: cannot open board %s: %s\n", program, board.c_str(),
                         application.lastError.c_str());
            return 2;
        }
    }
    namespace app = boardwright::app;
    toolprogram::ToolRun run{program,
                             bus,
                             boardwright::kClassId,
                             automation::Ptr<automation::Unknown>(application.dispatch().get()),
                             "org.quorvane.Boardwright1",
                             {{"Name", app::kName, 's'},
                              {"Version", app::kVersion, 's'},
                              {"Visible", app::kVisible, 'b'},
                              {"ProgramPath", app::kProgramPath, 's'}},
                             [&] {
                                 if (boardwright::Application* running = host.running();
                                     running && !running->gone) {
                                     running->quit();
                                 }
                             },
                             [&] { return !host.running() || host.running()->gone; },
                             [&]() -> std::unique_ptr<QWidget> {
                                 return std::make_unique<simwindows::LayoutToolWindow>(host);
                             }};
    return toolprogram::runTool(argc, argv, options, run);
}
