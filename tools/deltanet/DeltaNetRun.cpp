/*
 * Compares two netlists read from ASCII files and writes the ECO that turns the older design into
 * the newer, with a difference report on request. runDeltaNet guards the call and run walks the
 * steps in order, each begun only when those before it left no error in the shared ProblemReport.
 * Failures leave through finish, which saves the report to the error file, if one is named, and
 * settles the result. On success with changes, the ECO, the difference report and the error file
 * are staged together and committed at once.
 */
#include "DeltaNetRun.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Compare.h"
#include "designdata/AsciiFile.h"
#include "designdata/EcoFile.h"
#include "designdata/TextFile.h"
#include "outside/LayoutTexts.h"
#include "outside/ProblemReport.h"
#include "platform/Profile.h"

namespace qv::deltanet {

using namespace designdata;

namespace {

constexpr const char* kProgram = "deltaNet";

// The optional members tell an option that was not given from one that was. The two tool names
// need no such difference: an empty one leaves the name the comparison put in the ECO.
struct Arguments {
    std::string systemDir;
    std::string newFile;
    std::string oldFile;
    std::string ecoFile;
    std::optional<std::string> differenceFile;  // -d
    std::string newTool;                        // -n
    std::string oldTool;                        // -o
    std::optional<std::string> errorFile;       // -e
    CompareOptions options;
};

// Reads the argument list; every fault goes to `report`. The error file is taken even when
// other arguments are wrong, so that they can be told there.
void parseArguments(int argc, char** argv, Arguments& a, outside::ProblemReport& report) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        args.push_back(argv[i] ? argv[i] : "");
    }
    std::map<char, bool> seen;
    // Options start at index 4 because the list holds no program name: index 0 is already the
    // layout system folder.
    for (size_t i = 4; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-' || std::string_view("dnoeura").find(arg[1]) ==
                                                   std::string_view::npos) {
            report.error("argument " + std::to_string(i) + " \"" + arg + "\" is not an option");
            continue;
        }
        const char option = arg[1];
        const std::string value = arg.substr(2);
        if (seen[option]) {
            report.error("option -" + std::string(1, option) + " is given twice");
            continue;
        }
        seen[option] = true;
        switch (option) {
            case 'd':
            case 'e':
            case 'u':
                if (value.empty()) {
                    report.error("option -" + std::string(1, option) + " needs a " +
                                 (option == 'u' ? "net name" : "file name"));
                } else if (option == 'd') {
                    a.differenceFile = value;
                } else if (option == 'e') {
                    a.errorFile = value;
                } else {
                    a.options.unusedNet = value;
                }
                break;
            case 'n':
                a.newTool = value;
                break;
            case 'o':
                a.oldTool = value;
                break;
            case 'r':
                for (char c : value) {
                    if (c == 'p') {
                        a.options.partChanges = true;
                    } else if (c == 'a') {
                        a.options.attributeChanges = true;
                    } else {
                        report.error("option -r takes the letters p and a, not \"" + value + "\"");
                        // Leaves the letter loop, not the switch, so -rxyz gives one error and not
                        // three.
                        break;
                    }
                }
                break;
            case 'a': {
                // The list replaces the classes set before it: -aPCB,NET leaves just the PCB and
                // NET bits.
                a.options.classes = 0;
                size_t start = 0;
                // The test is <= so that the empty name after a last comma is looked at too. For
                // "PCB," (size 4) start goes 0, 4, 5: PCB is found, then the empty name at 4 is an
                // error, as is a bare -a.
                while (start <= value.size()) {
                    size_t comma = std::min(value.find(',', start), value.size());
                    const std::string name = value.substr(start, comma - start);
                    static const std::map<std::string, unsigned> classes = {
                        {"PCB", kClassPcb}, {"PART", kClassPart}, {"NET", kClassNet},
                        {"PIN", kClassPin}};
                    auto it = std::find_if(classes.begin(), classes.end(), [&](const auto& c) {
                        return platform::equalsIgnoreCase(c.first, name);
                    });
                    if (it == classes.end()) {
                        report.error("option -a names the class \"" + name +
                                     "\"; the classes are PCB, PART, NET and PIN");
                    } else {
                        a.options.classes |= it->second;
                    }
                    start = comma + 1;
                }
                break;
            }
        }
    }
    // With fewer than four arguments the option loop has not run, so no error file is known and
    // the caller gets just the result.
    if (args.size() < 4) {
        report.error("expected the layout system folder, the new netlist, the old netlist and "
                     "the ECO file; got " +
                     std::to_string(args.size()) + " argument(s)");
        return;
    }
    const char* names[] = {"the layout system folder", "the new netlist", "the old netlist",
                           "the ECO file"};
    for (size_t i = 0; i < 4; ++i) {
        if (args[i].empty()) {
            report.error(std::string(names[i]) + " (argument " + std::to_string(i) +
                         ") is empty");
        }
    }
    a.systemDir = args[0];
    a.newFile = args[1];
    a.oldFile = args[2];
    a.ecoFile = args[3];
}

// Writes the error file when there is one; false when it cannot be written.
bool writeErrorFile(const Arguments& a, const outside::ProblemReport& report) {
    return !a.errorFile || static_cast<bool>(saveTextFile(*a.errorFile, report.text()));
}

// An error file that cannot be written turns a result of 0 or more into kResultOutput, but a
// negative result stays, since it names the earlier cause.
std::int16_t finish(const Arguments& a, const outside::ProblemReport& report,
                    std::int16_t result) {
    if (writeErrorFile(a, report)) {
        return result;
    }
    return result >= 0 ? kResultOutput : result;
}

std::int16_t run(int argc, char** argv) {
    Arguments a;
    outside::ProblemReport report(kProgram);
    parseArguments(argc, argv, a, report);
    if (report.errors() > 0) {
        return finish(a, report, kResultArguments);
    }
    Result<outside::LayoutTexts> texts = outside::layoutTextsFromSystemDirectory(a.systemDir);
    if (!texts) {
        report.error(texts.error());
        return finish(a, report, kResultCatalogue);
    }
    const std::string& firstLine = texts.value().designFirstLine;
    Result<AsciiDesign> newer = readAsciiDesign(a.newFile, firstLine);
    Result<AsciiDesign> older = readAsciiDesign(a.oldFile, firstLine);
    // Both reads are made before either is judged, so one run tells the faults of both netlists.
    for (const Result<AsciiDesign>* read : {&newer, &older}) {
        if (!*read) {
            report.error(read->error());
        }
    }
    if (report.errors() > 0) {
        return finish(a, report, kResultInput);
    }
    for (const auto& [design, file] : {std::pair{&newer.value(), a.newFile},
                                       std::pair{&older.value(), a.oldFile}}) {
        const unsigned needed = kSectionPartTypes | kSectionParts | kSectionNets;
        if ((design->sections & needed) != needed) {
            report.error(file + ": lacks its part types, parts or nets section, which a "
                                "comparison needs");
        }
    }
    if (report.errors() > 0) {
        return finish(a, report, kResultIncomparable);
    }
    Result<Comparison> compared = compareDesigns(newer.value(), older.value(), a.options);
    if (!compared) {
        report.error(a.newFile + " and " + a.oldFile + ": " + compared.error());
        // A failure of the comparison's own check is known by how its message starts; that is an
        // internal error, while any other failure says the designs cannot be compared.
        return finish(a, report, compared.error().starts_with(kSelfCheckFailure)
                                     ? kResultInternal
                                     : kResultIncomparable);
    }
    Comparison& c = compared.value();
    // Passed on before the test for changes, so the error file holds the warnings even when no ECO
    // is made.
    for (const std::string& w : c.warnings) {
        report.warning(w);
    }
    if (c.eco.changes.empty()) {
        return finish(a, report, 0);
    }
    if (!a.newTool.empty()) {
        c.eco.from = a.newTool;
    }
    if (!a.oldTool.empty()) {
        c.eco.to = a.oldTool;
    }
    const std::string ecoText = writeEco(c.eco);
    // Parsing the text again before anything is staged keeps an ECO that the reader would refuse
    // from being written.
    if (Result<Eco> back = parseEco(ecoText, a.ecoFile); !back) {
        report.error("the ECO made does not read back: " + back.error());
        return finish(a, report, kResultInternal);
    }
    StagedFiles outputs;
    Result<void> staged = outputs.stage(a.ecoFile, ecoText);
    if (staged && a.differenceFile) {
        staged = outputs.stage(*a.differenceFile,
                               formatReport(c, {a.newTool, a.newFile, a.oldTool, a.oldFile}));
    }
    // The error file joins the same commit here, so this path does not end in finish; its text
    // must be complete by now, warnings included.
    if (staged && a.errorFile) {
        staged = outputs.stage(*a.errorFile, report.text());
    }
    if (staged) {
        staged = outputs.commit();
    }
    if (!staged) {
        report.error(staged.error());
        return finish(a, report, kResultOutput);
    }
    // Held at the largest 16-bit value: 40000 changes give 32767, where a plain cast would give
    // -25536 and read as an error.
    return static_cast<std::int16_t>(std::min<size_t>(c.eco.changes.size(), 32767));
}

}  // namespace

std::int16_t runDeltaNet(int argc, char** argv) {
    // An argc of 0 is let through even with a null argv, as run then reads no entry and reports
    // the missing arguments.
    if (argc < 0 || (argc > 0 && !argv)) {
        return kResultArguments;
    }
    try {
        return run(argc, argv);
    } catch (const std::exception&) {
        // Called inside the program: nothing may escape, and nothing written is good.
        return kResultInternal;
    }
}

}  // namespace qv::deltanet
