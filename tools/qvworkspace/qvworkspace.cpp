// qvworkspace DIR --project FOLDER --catalogue FILE [--design NAME]: makes DIR a workspace for the
// simulated tools (docs/formats.md, "Workspace") from a copy of a schematic project, with a fresh
// layout installation and, when a design is named, an empty board of its name that the layout
// application has open at start. The demo and the manual's screenshots start from one.

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "workspace/Workspace.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitCannot = 2;  // a usage error, or a workspace that cannot be made

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Makes a workspace folder for the simulated tools from a schematic project.",
                 "qvworkspace"};
    std::string folder;
    qv::workspace::NewWorkspace what;
    app.add_option("DIR", folder, "the new workspace: a folder that is new or empty")->required();
    app.add_option("--project", what.projectSource, "schematic project folder to copy")->required();
    app.add_option("--design", what.design,
                   "design the schematic editor has open at start, with an empty board of its "
                   "name open in the layout application");
    app.add_option("--catalogue", what.catalogue,
                   "the layout application's message catalogue to install (the build makes "
                   "one: build/<preset>/boardwright/boardwright.mdb)")
        ->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitOk : kExitCannot;
    }
    std::string error;
    if (!qv::workspace::createWorkspace(folder, what, &error)) {
        std::cerr << "qvworkspace: " << error << "\n";
        return kExitCannot;
    }
    return kExitOk;
}
