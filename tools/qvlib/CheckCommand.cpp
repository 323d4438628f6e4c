/*
 * Registers a subcommand whose parser callback only stores an action. When run later, the action
 * loads the file, asks sectionFileProblem for the first fault and turns the answer into an exit
 * code.
 */
#include <memory>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "SectionFileCheck.h"
#include "SectionFileImage.h"

namespace qv::tools {

// qvlib check FILE: "ok" and exit 0, or the first problem and exit 1.
void addCheckCommand(CLI::App& app, CommandRun& run) {
    auto file = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("check", "Check the structure of a section file");
    sub->add_option("FILE", *file, "section file")->required();
    // The action shares ownership of the string, so the parsed name outlives this function; run is
    // held by reference and must still exist during parsing.
    sub->callback([file, &run] {
        run = [file](CommandIo& io) {
            SectionFileImage image;
            if (!loadSectionFile(*file, image, io.err)) {
                return kExitCannot;
            }
            std::string problem = sectionFileProblem(image);
            if (!problem.empty()) {
                io.out << problem << '\n';
                return kExitProblem;
            }
            io.out << "ok\n";
            return kExitOk;
        };
    });
}

}  // namespace qv::tools
