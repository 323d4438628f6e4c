// qvflow: runs one annotation workflow of Quorvane on a workspace, without a window, through
// the program's own start-up, clients, page models and workflows. See docs/qvflow.md.

#include <iostream>

#include "Commands.h"
#include "FlowCommandLine.h"

int main(int argc, char** argv) {
    using namespace qv::qvflow;
    ParsedCommandLine parsed = parseFlowCommandLine(argc, argv);
    if (!parsed.request) {
        std::cout.flush();
        return parsed.exitStatus;
    }
    FlowIo io{std::cout, std::cerr};
    int status = kExitRefused;
    switch (parsed.request->command) {
        case Command::Init:
            status = runInitCommand(*parsed.request, io);
            break;
        case Command::Board:
            status = runBoardCommand(*parsed.request, io);
            break;
        default:
            status = runWorkflowCommand(*parsed.request, io);
            break;
    }
    std::cout.flush();
    return status;
}
