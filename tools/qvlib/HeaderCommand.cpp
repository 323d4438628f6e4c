/*
 * Registers a subcommand that prints the header fields of a section file. Parsing only stores the
 * action; running it loads the file into an image and writes the fields to the output stream,
 * while load errors go to the error stream.
 */
#include <memory>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "SectionFileImage.h"

namespace qv::tools {

// qvlib header FILE: "version capacity count deadBytes generation" on one line.
void addHeaderCommand(CLI::App& app, CommandRun& run) {
    auto file = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("header",
                                       "Print version, capacity, count, dead bytes "
                                       "and generation of a section file");
    sub->add_option("FILE", *file, "section file")->required();
    sub->callback([file, &run] {
        run = [file](CommandIo& io) {
            SectionFileImage image;
            if (!loadSectionFile(*file, image, io.err)) {
                return kExitCannot;
            }
            // The fields are printed as loaded, with no check against each other or the file size,
            // so a header whose count exceeds its capacity is still shown.
            const sectionfile::LibFileHeader& h = image.header;
            io.out << h.version << ' ' << h.capacity << ' ' << h.count << ' ' << h.deadBytes << ' '
                   << h.generation << '\n';
            return kExitOk;
        };
    });
}

}  // namespace qv::tools
