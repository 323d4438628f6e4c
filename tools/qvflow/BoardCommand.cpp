// board: what a board file holds, for a reader: its components with part type, decal,
// placement and attributes, and its nets with their pins. Reads the file only.

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "Commands.h"
#include "designdata/AsciiFile.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "workspace/Workspace.h"

namespace qv::qvflow {

namespace {

using designdata::AsciiDesign;

// Six significant digits without trailing zeros: 12.50 prints as 12.5, and 1234567 as 1.23457e+06.
// The text is for reading, so large coordinates can lose digits here.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A refdes with no placement record and one whose record is not marked placed read the same,
// "unplaced". Otherwise the text is x, y, side and rotation, for example "100 250 TOP 90".
std::string placementText(const AsciiDesign& board, const std::string& refdes) {
    const designdata::Placement* p = designdata::findPlacement(board, refdes);
    if (!p || !p->placed) {
        return "unplaced";
    }
    return number(p->x) + " " + number(p->y) +
           (p->side == designdata::Side::Top ? " TOP " : " BOTTOM ") + number(p->rotation);
}

size_t widest(size_t least, size_t candidate) {
    return std::max(least, candidate);
}

// Text longer than the width is written whole. The comparison comes first because both sizes are
// unsigned: 5 - 8 would wrap to a huge count of blanks.
void pad(std::ostream& out, const std::string& text, size_t width) {
    out << text << std::string(width > text.size() ? width - text.size() : 0, ' ');
}

}  // namespace

int runBoardCommand(const FlowRequest& request, FlowIo& io) {
    std::string path;
    if (request.board) {
        path = platform::absolutePath(*request.board);
    } else {
        // The workspace is looked at only when no board was given, so a board file can be printed
        // even if the workspace itself would be refused.
        workspace::WorkspacePaths paths(request.workspace);
        if (std::string problem = workspace::workspaceProblem(request.workspace);
            !problem.empty()) {
            io.err << "qvflow board: " << problem << '\n';
            return kExitRefused;
        }
        std::string board = platform::Profile(paths.description).getString("Layout", "Board", "");
        if (board.empty()) {
            io.err << "qvflow board: the workspace names no board: give --board\n";
            return kExitRefused;
        }
        // The setting is taken relative to the workspace's root, while a path from --board is made
        // absolute on its own.
        path = platform::joinPath(paths.root, board);
    }
    designdata::Result<AsciiDesign> read =
        designdata::readAsciiDesign(path, designdata::kBoardFirstLine);
    if (!read) {
        io.err << "qvflow board: " << read.error() << '\n';
        return kExitRefused;
    }
    const AsciiDesign& board = read.value();
    if (!board.board) {
        io.err << "qvflow board: " << path << " is not a board file\n";
        return kExitRefused;
    }

    io.out << "Board " << path << ": " << board.components.size() << " components, "
           << board.nets.size() << " nets, " << board.partTypes.size() << " part types, "
           << board.rules.size() << " lines of design rules\n";
    // Each least width is the heading plus two blanks: REFDES 6 + 2, PART TYPE 9 + 2, DECAL 5 + 2.
    // All components are measured before the first row is written, so a refdes of 10 characters
    // widens its column to 12 in every row.
    size_t refdesWidth = 8;
    size_t typeWidth = 11;
    size_t decalWidth = 7;
    for (const designdata::Component& c : board.components) {
        refdesWidth = widest(refdesWidth, c.refdes.size() + 2);
        typeWidth = widest(typeWidth, c.partType.size() + 2);
        decalWidth = widest(decalWidth, c.decal.size() + 2);
    }
    io.out << "\nComponents\n  ";
    pad(io.out, "REFDES", refdesWidth);
    pad(io.out, "PART TYPE", typeWidth);
    pad(io.out, "DECAL", decalWidth);
    io.out << "PLACEMENT / ATTRIBUTES\n";
    for (const designdata::Component& c : board.components) {
        io.out << "  ";
        pad(io.out, c.refdes, refdesWidth);
        pad(io.out, c.partType, typeWidth);
        pad(io.out, c.decal, decalWidth);
        io.out << placementText(board, c.refdes);
        // Attributes are one list for the whole board, matched by refdes and printed in that
        // list's order. One whose refdes names no component does not appear.
        for (const designdata::ComponentAttribute& a : board.attributes) {
            if (a.refdes == c.refdes) {
                io.out << "  " << a.name << "=" << a.value;
            }
        }
        io.out << '\n';
    }
    size_t netWidth = 6;
    for (const designdata::AsciiNet& n : board.nets) {
        netWidth = widest(netWidth, n.name.size() + 2);
    }
    io.out << "\nNets\n";
    for (const designdata::AsciiNet& n : board.nets) {
        io.out << "  ";
        pad(io.out, n.name, netWidth);
        for (size_t i = 0; i < n.pins.size(); ++i) {
            // The blank goes before every pin but the first, so a row does not end in one.
            io.out << (i ? " " : "") << designdata::formatPinRef(n.pins[i]);
        }
        io.out << '\n';
    }
    return kExitDone;
}

}  // namespace qv::qvflow
