// qvxref FILE: loads a cross reference file as Quorvane does and prints both of its tables,
// so that a user can see why a cross-probe does not find an object.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <string>

#include "XrefListing.h"
#include "crossprobe/CrossTable.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitOutput = 1;  // the listing could not be written in full
constexpr int kExitCannot = 2;  // a usage error, or a file that cannot be opened

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Lists the cross reference between schematic and layout names of a .PXR file.",
                 "qvxref"};
    std::string file;
    app.add_option("FILE", file, "cross reference file (.PXR)")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help prints the usage and succeeds; every other parse error is a usage error.
        return app.exit(e) == 0 ? kExitOk : kExitCannot;
    }

    qv::crossprobe::CrossTable table;
    if (!table.load(file)) {
        std::cerr << "qvxref: cannot open " << file << "\n";
        return kExitCannot;
    }
    std::string out;
    for (const std::string& line : qv::tools::crossReferenceListing(table)) {
        out += line;
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kExitOk : kExitOutput;
}
