// The simulated schematic editor as a program of its own: it runs on a workspace, registers
// itself (LocalServer32) in the workspace's registry file, and serves its automation objects on
// the session bus until a client shuts it down, its window is closed or it is ended.

#include <QWidget>
#include <cstdio>

#include "ToolProgram.h"
#include "automation/ClassRegistry.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "viewdraw/ViewDrawHost.h"
#include "viewdraw/ViewDrawIds.h"
#include "windows/SchematicToolWindow.h"

int main(int argc, char** argv) {
    using namespace qv;
    const char* program = "viewdraw";
    toolprogram::ToolOptions options;
    if (!toolprogram::parseToolOptions(argc, argv, program, options)) {
        return 2;
    }
    workspace::WorkspacePaths paths(options.workspace);
    automation_bus::Bus* bus = toolprogram::enterWorkspace(program, paths);
    if (!bus) {
        return 2;
    }
    // Its LocalServer32 entry is its installation's program in the workspace: a launcher that
    // starts this program.
    std::string error;
    if (!workspace::writeToolLauncher(paths.schematicProgram, toolprogram::ownProgramPath(argv[0]),
                                      &error)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, paths.schematicProgram.c_str(),
                     error.c_str());
        return 2;
    }
    platform::Registry registry;
    viewdraw::ViewDrawHost host;
    if (!registry.write(viewdraw::kProjectKey, viewdraw::kProjectValue, paths.project + "/") ||
        !host.install(paths.schematicProgram)) {
        std::fprintf(stderr, "%s: cannot write the workspace's registry file %s\n", program,
                     paths.registry.c_str());
        return 2;
    }
    viewdraw::Editor& editor = host.start();
    if (options.open) {
        platform::Profile description(paths.description);
        std::string project = platform::joinPath(
            paths.root, description.getString("Schematic", "Project", "project"));
        std::string design = description.getString("Schematic", "Design", "");
        if (!design.empty() && !editor.openDesign(project, design)) {
            std::fprintf(stderr, "%s: cannot open design %s: %s\n", program, design.c_str(),
                         editor.lastError.c_str());
            return 2;
        }
    }
    toolprogram::ToolRun run{program,
                             bus,
                             viewdraw::kClassId,
                             automation::Ptr<automation::Unknown>(editor.application().get()),
                             "org.quorvane.ViewDraw1",
                             {{"Visible", viewdraw::app::kVisible, 'b'},
                              {"ProjectDir", viewdraw::app::kProjectDir, 's'}},
                             [&] {
                                 if (viewdraw::Editor* running = host.running();
                                     running && !running->gone) {
                                     running->shutdown();
                                 }
                             },
                             [&] { return !host.running() || host.running()->gone; },
                             [&]() -> std::unique_ptr<QWidget> {
                                 return std::make_unique<simwindows::SchematicToolWindow>(host);
                             },
                             1};
    return toolprogram::runTool(argc, argv, options, run);
}
