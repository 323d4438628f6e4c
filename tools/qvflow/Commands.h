#pragma once
// The commands of qvflow; each gives the exit status (FlowCommandLine.h).

#include <iosfwd>

#include "FlowCommandLine.h"

namespace qv::qvflow {

struct FlowIo {
    std::ostream& out;
    std::ostream& err;
};

// forward, library-parts, backward, compare: the workspace opened, the program started on it
// with both tools connected, the command run through the Documents page, the boards that
// changed saved, the workspace closed.
int runWorkflowCommand(const FlowRequest& request, FlowIo& io);

// init: a new workspace from a schematic project, ready for forward annotation.
int runInitCommand(const FlowRequest& request, FlowIo& io);

// board: the components and nets of a board file, read from disk; nothing is started.
int runBoardCommand(const FlowRequest& request, FlowIo& io);

}  // namespace qv::qvflow
