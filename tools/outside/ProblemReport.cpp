/*
 * Keeps each problem as a finished line in the order reported and counts errors and warnings
 * apart; the summary line and the exit code come from these counts.
 */
#include "outside/ProblemReport.h"

namespace qv::outside {

void ProblemReport::add(std::string_view kind, std::string_view text) {
    std::string line(kind);
    for (char c : text) {
        // A carriage return is replaced too, so a CR LF pair becomes two blanks.
        line += (c == '\n' || c == '\r') ? ' ' : c;
    }
    lines_.push_back(std::move(line));
}

void ProblemReport::error(std::string_view text) {
    add("ERROR: ", text);
    ++errors_;
}

void ProblemReport::warning(std::string_view text) {
    add("WARNING: ", text);
    ++warnings_;
}

int ProblemReport::exitCode() const {
    if (errors_ > 0) {
        return kExitErrors;
    }
    return warnings_ > 0 ? kExitWarnings : kExitClean;
}

std::string ProblemReport::text() const {
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += '\n';
    }
    out += program_ + ": " + std::to_string(errors_) + " error(s), " + std::to_string(warnings_) +
           " warning(s)\n";
    return out;
}

}  // namespace qv::outside
