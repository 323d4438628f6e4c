// DEVEZU <design> STD -config <file>: the backward netlister, run in the schematic project
// folder. Applies <design>.eco to the design's sheets as far as a schematic can take it,
// checks the result against the board's <design>.asc when there is one, and writes the sheets
// it changed, <design>.PXR made anew and, when the board's file holds design rules,
// <design>.rul (which the next ZODEZU run passes forward), all or none; then the report
// PCB.ERR. Exit code 0, 1 with warnings, 2 with errors (no sheet changed).

#include <set>
#include <string>

#include "SchematicEco.h"
#include "designdata/AsciiFile.h"
#include "designdata/EcoFile.h"
#include "designdata/SchematicProject.h"
#include "designdata/SheetFile.h"
#include "designdata/TextFile.h"
#include "outside/CrossReferenceFile.h"
#include "outside/LayoutTexts.h"
#include "outside/Netlist.h"
#include "outside/NetlisterCommand.h"
#include "outside/ProblemReport.h"
#include "platform/Files.h"

namespace {

using namespace qv::designdata;
using namespace qv::outside;

// The board's components against the schematic's after the ECO: what the ECO did not bring
// back is told, so that it can be made by hand.
void compareWithBoard(const SchematicProject& project, const AsciiDesign& board,
                      const std::string& boardFile, ProblemReport& report) {
    if (!(board.sections & kSectionParts)) {
        return;
    }
    std::set<std::string> onBoard;
    for (const Component& c : board.components) {
        onBoard.insert(c.refdes);
        std::vector<const Instance*> instances = instancesOf(project.design, c.refdes);
        if (instances.empty()) {
            report.warning(c.refdes + " is on the board (" + boardFile +
                           ") but not in the schematic");
            continue;
        }
        if (instances.front()->partType != c.partType) {
            report.warning(c.refdes + " is of part type " + c.partType + " on the board and " +
                           instances.front()->partType + " in the schematic");
        }
        const std::string decal = decalOf(project, c.refdes);
        if (decal != c.decal) {
            report.warning(c.refdes + " has the decal " + c.decal + " on the board and " + decal +
                           " in the schematic");
        }
    }
    std::set<std::string> told;
    for (const Sheet& sheet : project.design.sheets) {
        for (const Instance& instance : sheet.instances) {
            if (!onBoard.count(instance.refdes) && told.insert(instance.refdes).second) {
                report.warning(instance.refdes + " is in the schematic but not on the board (" +
                               boardFile + ")");
            }
        }
    }
}

int run(const NetlisterArguments& args) {
    ProblemReport report("DEVEZU");
    if (Result<NetlistConfiguration> config = readConfiguration(args.configuration); !config) {
        report.error(config.error());
    }
    Result<SchematicProject> project = readProject(".", args.design);
    if (!project) {
        report.error(project.error());
    }
    const std::string ecoFile = args.design + ".eco";
    Result<Eco> eco = readEco(ecoFile);
    if (!eco) {
        report.error(eco.error());
    }
    // The board's file, written by the layout application for us (parts and nets, maybe the
    // design rules).
    const std::string boardFile = args.design + ".asc";
    std::optional<AsciiDesign> board;
    std::string firstLine;
    if (qv::platform::fileExists(boardFile)) {
        if (Result<LayoutTexts> texts = locateLayoutTexts(); !texts) {
            report.error(texts.error());
        } else {
            firstLine = texts.value().designFirstLine;
            if (Result<AsciiDesign> read = readAsciiDesign(boardFile, firstLine); !read) {
                report.error(read.error());
            } else {
                board = std::move(read.value());
            }
        }
    }
    if (report.errors() > 0) {
        return finishReport(report);
    }

    const SchematicDesign before = project.value().design;
    if (!qv::devezu::applyEcoToSchematic(project.value(), eco.value(), ecoFile, report)) {
        return finishReport(report);
    }
    if (board) {
        compareWithBoard(project.value(), *board, boardFile, report);
    }
    const AsciiDesign netlist = netlistProject(project.value(), report);
    const std::string crossReference =
        writeCrossReference(project.value().design, netlist, report);
    if (report.errors() > 0) {
        return finishReport(report);
    }

    StagedFiles outputs;
    auto stage = [&](const std::string& path, const std::string& text) {
        Result<void> r = outputs.stage(path, text);
        if (!r) {
            report.error(r.error());
        }
        return static_cast<bool>(r);
    };
    const SchematicDesign& after = project.value().design;
    for (size_t s = 0; s < after.sheets.size(); ++s) {
        const int number = static_cast<int>(s + 1);
        const std::string text = writeSheet(after, number);
        if (text != writeSheet(before, number) &&
            !stage(sheetPath(".", after.name, number), text)) {
            return finishReport(report);
        }
    }
    if (!stage(args.design + ".PXR", crossReference)) {
        return finishReport(report);
    }
    if (board && (board->sections & kSectionRules)) {
        AsciiDesign rules;
        rules.units = board->units;
        rules.rules = board->rules;
        rules.sections = kSectionRules;
        if (!stage(rulesFileName(args.design), writeAsciiDesign(rules, firstLine, kSectionRules))) {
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
    if (std::optional<int> code = parseNetlisterArguments("DEVEZU", argc, argv, args)) {
        return *code;
    }
    return run(args);
}
