// ZODEZU <design> STD -config <file>: the forward netlister, run in the schematic project
// folder. Reads the design's sheets (SCH/<design>.<n>), the project's part type definitions
// and the configuration file; writes <design>.asc (the ASCII design), <design>.p (its part
// types as a TROX ASCII part types file) and <design>.PXR (the cross reference), all or none,
// and the report PCB.ERR. Exit code 0, 1 with warnings, 2 with errors (nothing written but
// the report).

#include <optional>
#include <string>
#include <vector>

#include "designdata/AsciiChecks.h"
#include "designdata/AsciiFile.h"
#include "designdata/SchematicProject.h"
#include "designdata/TextFile.h"
#include "outside/CrossReferenceFile.h"
#include "outside/LayoutTexts.h"
#include "outside/Netlist.h"
#include "outside/NetlisterCommand.h"
#include "outside/ProblemReport.h"
#include "outside/TroxPartTypes.h"
#include "platform/Files.h"

namespace {

using namespace qv::designdata;
using namespace qv::outside;

// Puts the design rules into the netlist: those the project keeps from the board
// (<design>.rul, with its units) or else those of the configuration file.
void addRules(AsciiDesign& netlist, const std::string& design, const NetlistConfiguration& config,
              const std::string& firstLine, ProblemReport& report) {
    netlist.units = config.units;
    const std::string rulesFile = rulesFileName(design);
    std::string source = "[Rules] of the configuration file";
    if (qv::platform::fileExists(rulesFile)) {
        Result<AsciiDesign> kept = readAsciiDesign(rulesFile, firstLine);
        if (!kept) {
            report.error(kept.error());
            return;
        }
        if (!(kept.value().sections & kSectionRules)) {
            report.error(rulesFile + ": holds no design rules block");
            return;
        }
        netlist.units = kept.value().units;
        netlist.rules = kept.value().rules;
        source = rulesFile;
    } else if (config.hasRules) {
        netlist.rules = config.rules;
    } else {
        return;
    }
    netlist.sections |= kSectionRules;
    // The rest of the netlist has been checked already; the rules are checked on their own.
    AsciiDesign rulesOnly;
    rulesOnly.units = netlist.units;
    rulesOnly.sections = kSectionRules;
    rulesOnly.rules = netlist.rules;
    if (Result<void> r = validateAsciiDesign(rulesOnly, design); !r) {
        report.error("the design rules of " + source + " cannot be written: " + r.error());
    }
}

// The three files ZODEZU writes, as text.
struct Outputs {
    std::string crossReference;
    std::string partTypes;
    std::string ascii;
};

// Netlists the project and writes the outputs; nothing when the report has errors by then.
std::optional<Outputs> makeOutputs(const NetlisterArguments& args, SchematicProject project,
                                   const NetlistConfiguration& config, const LayoutTexts& texts,
                                   ProblemReport& report) {
    const std::string& firstLine = texts.designFirstLine;
    AsciiDesign netlist = netlistProject(project, report);
    addRules(netlist, args.design, config, firstLine, report);
    Outputs out;
    out.crossReference = writeCrossReference(project.design, netlist, report);
    std::vector<const PartTypeDefinition*> used;
    for (const AsciiPartType& p : netlist.partTypes) {
        used.push_back(findPartTypeDefinition(project.partTypes, p.name));
    }
    out.partTypes = writeTroxPartTypes(used, texts.cataloguePath, report);
    if (report.errors() > 0) {
        return std::nullopt;
    }
    out.ascii = writeAsciiDesign(netlist, firstLine, netlist.sections);
    return out;
}

int run(const NetlisterArguments& args) {
    ProblemReport report("ZODEZU");
    Result<NetlistConfiguration> config = readConfiguration(args.configuration);
    if (!config) {
        report.error(config.error());
    }
    Result<LayoutTexts> texts = locateLayoutTexts();
    if (!texts) {
        report.error(texts.error());
    }
    Result<SchematicProject> project = readProject(".", args.design);
    if (!project) {
        report.error(project.error());
    }
    if (report.errors() > 0) {
        return finishReport(report);
    }
    const std::string& firstLine = texts.value().designFirstLine;

    // The project and its netlist go once the outputs are made: the read-back below needs
    // only the text.
    std::optional<Outputs> made = makeOutputs(args, std::move(project.value()), config.value(),
                                              texts.value(), report);
    if (!made) {
        return finishReport(report);
    }
    const std::string& crossReference = made->crossReference;
    const std::string& partTypes = made->partTypes;
    const std::string& ascii = made->ascii;
    const std::string asciiName = args.design + ".asc";
    // What is written must read back: a file the layout application would refuse is no output.
    if (Result<AsciiDesign> back = parseAsciiDesign(ascii, firstLine, asciiName); !back) {
        report.error("the ASCII design does not read back: " + back.error());
        return finishReport(report);
    }
    StagedFiles outputs;
    for (const auto& [name, text] :
         {std::pair{asciiName, &ascii}, std::pair{args.design + ".p", &partTypes},
          std::pair{args.design + ".PXR", &crossReference}}) {
        if (Result<void> r = outputs.stage(name, *text); !r) {
            report.error(r.error());
            return finishReport(report);
        }
    }
    if (Result<void> r = outputs.commit(); !r) {
        report.error(r.error());
    }
    return finishReport(report);
}

}  // namespace

int main(int argc, char** argv) {
    NetlisterArguments args;
    if (std::optional<int> code = parseNetlisterArguments("ZODEZU", argc, argv, args)) {
        return *code;
    }
    return run(args);
}
