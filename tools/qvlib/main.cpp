// qvlib: our library tool. See docs/qvlib.md.

#include <iostream>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "ToolMessages.h"
#include "shell/Desktop.h"
#include "shell/TerminalDesktop.h"

int main(int argc, char** argv) {
    using namespace qv::tools;
    CLI::App app{
        "qvlib: inspect, check and create library section files, import part types from a TROX "
        "ASCII file and export them as one",
        "qvlib"};
    useToolMessages(app, "qvlib");
    app.require_subcommand(1);
    CommandRun run;
    for (AddCommand add : qvlibCommands()) {
        add(app, run);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitOk : kExitCannot;
    }
    if (!run) {
        return kExitCannot;
    }
    // The messages the library code shows (in a window, in the program) are qvlib's here.
    qv::shell::TerminalDesktop desktop(std::cerr, "qvlib: ");
    qv::shell::setCurrentDesktop(&desktop);
    CommandIo io{std::cout, std::cerr};
    int code = run(io);
    qv::shell::setCurrentDesktop(nullptr);
    std::cout.flush();
    return code;
}
