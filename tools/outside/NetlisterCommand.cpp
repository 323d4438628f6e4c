/*
 * Handles what surrounds a netlister's work: checking the command line, reading the configuration,
 * and saving the report with an exit code. parseNetlisterArguments comes first, and a value
 * returned from it is the code to end the program with. Problems met after that belong in the
 * caller's ProblemReport, which finishReport writes as the last step.
 */
#include "outside/NetlisterCommand.h"

#include <cstdio>
#include <string_view>

#include "designdata/SchematicChecks.h"
#include "designdata/TextFile.h"
#include "platform/Files.h"
#include "platform/Profile.h"

namespace qv::outside {
namespace {

using designdata::Error;
using designdata::Result;

std::string usage(const std::string& program) {
    return "Usage: " + program + " <design> STD -config <file>\n";
}

// The report made here is a fresh one that holds this single error, so it does not depend on any
// report of the caller.
int usageError(const std::string& program, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n%s(see %s --help)\n", program.c_str(), text.c_str(),
                 usage(program).c_str(), program.c_str());
    ProblemReport report(program);
    report.error("usage: " + text + "; the command line is " + program +
                 " <design> STD -config <file>");
    // The report is written where the workflow looks for it; failing that, standard error
    // has said it already.
    (void)designdata::saveTextFile(kReportFileName, report.text());
    return kExitErrors;
}

}  // namespace

std::optional<int> parseNetlisterArguments(const std::string& program, int argc, char** argv,
                                           NetlisterArguments& out) {
    // Leaves out the program name, so argc must be at least 1. The views point into argv.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::string_view a : args) {
        // Looked for in every position and before the count, so "X STD --help" prints the usage
        // instead of an error about three arguments.
        if (a == "--help" || a == "-h") {
            std::printf("%s", usage(program).c_str());
            std::printf(
                "Run in the schematic project folder. Exit code 0 done, 1 done with warnings, "
                "2 errors (see %s).\n",
                kReportFileName);
            return kExitClean;
        }
    }
    if (args.size() != 4) {
        return usageError(program, "expected 4 arguments, got " + std::to_string(args.size()));
    }
    if (!designdata::isDesignName(args[0])) {
        return usageError(program, "\"" + std::string(args[0]) + "\" cannot be a design name");
    }
    if (args[1] != "STD") {
        return usageError(program, "the netlist format must be STD, not \"" +
                                       std::string(args[1]) + "\"");
    }
    if (args[2] != "-config" || args[3].empty()) {
        return usageError(program, "-config <file> must follow the format");
    }
    // `out` is touched only after every check has passed.
    out.design = std::string(args[0]);
    out.configuration = std::string(args[3]);
    return std::nullopt;
}

Result<NetlistConfiguration> readConfiguration(const std::string& path) {
    // Read once to tell a missing or unreadable file from one without the keys.
    if (Result<std::string> text = designdata::loadTextFile(path); !text) {
        return Error{"configuration file " + text.error()};
    }
    platform::Profile file(path);
    NetlistConfiguration config;
    // Only an absent key falls back to MILS; an unknown value such as INCH is an error below.
    std::string units = file.read("Netlist", "Units").value_or("MILS");
    if (platform::equalsIgnoreCase(units, "MILS")) {
        config.units = designdata::Units::Mils;
    } else if (platform::equalsIgnoreCase(units, "MM")) {
        config.units = designdata::Units::Millimetres;
    } else {
        return Error{"configuration file " + path + ": [Netlist] Units is \"" + units +
                     "\"; it must be MILS or MM"};
    }
    // Keys 1, 2 and 4 give two rules, because the search stops at the missing 3.
    for (int key = 1;; ++key) {
        std::optional<std::string> line = file.read("Rules", std::to_string(key));
        if (!line) {
            break;
        }
        config.rules.push_back(*line);
        config.hasRules = true;
    }
    return config;
}

std::string rulesFileName(const std::string& design) {
    return design + ".rul";
}

int finishReport(const ProblemReport& report) {
    // A report that cannot be saved turns even a run without problems into exit code 2, and its
    // text goes to standard error instead.
    if (Result<void> r = designdata::saveTextFile(kReportFileName, report.text()); !r) {
        std::fprintf(stderr, "%s\n%s", r.error().c_str(), report.text().c_str());
        return kExitErrors;
    }
    return report.exitCode();
}

}  // namespace qv::outside
