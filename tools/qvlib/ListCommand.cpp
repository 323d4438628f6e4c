/*
 * Registers a subcommand that prints the index of a section file as tab-separated lines. The
 * stored action loads the file, makes sure the index fits and only then walks the slots. Bodies
 * are not examined, so an entry with a bad offset is still listed.
 */
#include <memory>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "SectionFileImage.h"

namespace qv::tools {

// qvlib list FILE: one line per entry in slot order, SLOT KEY FLAGS BYTE63 DATALENGTH
// separated by tabs, the caller bytes 62 and 63 as decimal numbers.
void addListCommand(CLI::App& app, CommandRun& run) {
    auto file = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("list", "List the index entries of a section file");
    sub->add_option("FILE", *file, "section file")->required();
    sub->callback([file, &run] {
        run = [file](CommandIo& io) {
            SectionFileImage image;
            if (!loadSectionFile(*file, image, io.err)) {
                return kExitCannot;
            }
            // This must come before the loop, which trusts the header's count when it reads
            // entries from the image.
            if (!image.indexFits()) {
                io.err << "qvlib: " << *file << " is not a section file: its header ("
                       << image.header.count << " entries, " << image.header.capacity
                       << " slots) does not fit its " << image.size()
                       << " bytes (qvlib check tells more)\n";
                return kExitCannot;
            }
            for (std::int32_t slot = 0; slot < image.header.count; ++slot) {
                sectionfile::LibFileEntry e = image.entry(slot);
                // The conversion to unsigned makes the stream print a number: a byte of 65 comes
                // out as 65, not as the letter A.
                io.out << slot << '\t' << e.keyView() << '\t' << unsigned{e.flags} << '\t'
                       << unsigned{e.byte63} << '\t' << e.dataLength << '\n';
            }
            return kExitOk;
        };
    });
}

}  // namespace qv::tools
