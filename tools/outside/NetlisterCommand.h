#pragma once
// What ZODEZU and DEVEZU share around their work: the command line
// "<program> <design> STD -config <file>", the configuration file, the design rules a
// project keeps from the board, and writing the report PCB.ERR.

#include <optional>
#include <string>
#include <vector>

#include "designdata/Result.h"
#include "designdata/Units.h"
#include "outside/ProblemReport.h"

namespace qv::outside {

inline constexpr const char* kReportFileName = "PCB.ERR";

struct NetlisterArguments {
    std::string design;
    std::string configuration;
};

// Reads the command line. "--help" prints the usage on standard output and gives exit code 0;
// a usage error is told on standard error and in PCB.ERR of the current folder (where the
// workflow looks for the report) and gives exit code 2. Otherwise nullopt and `out` is filled.
std::optional<int> parseNetlisterArguments(const std::string& program, int argc, char** argv,
                                           NetlisterArguments& out);

// The forward/backward configuration file: [Netlist] Units (MILS or MM, MILS when absent) and
// the design rules lines of [Rules], keys 1, 2, 3, ... up to the first missing number.
struct NetlistConfiguration {
    designdata::Units units = designdata::Units::Mils;
    std::vector<std::string> rules;
    bool hasRules = false;  // [Rules] has a key 1
};

designdata::Result<NetlistConfiguration> readConfiguration(const std::string& path);

// "<design>.rul" of the project folder: an ASCII design file (first line catalogue text 1759)
// holding the units line and the design rules block, no other section.
std::string rulesFileName(const std::string& design);

// Writes PCB.ERR in the current folder and gives the report's exit code (2 when the report
// cannot be written, which is also told on standard error).
int finishReport(const ProblemReport& report);

}  // namespace qv::outside
