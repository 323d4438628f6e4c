// qvxref FILE: loads a cross reference file as Quorvane does and prints both of its tables,
// so that a user can see why a cross-probe does not find an object.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <string>

#include "XrefListing.h"
#include "crossprobe/CrossTable.h"

int main(int argc, char** argv) {
    CLI::App app{"Lists the cross reference between schematic and layout names of a .PXR file."};
    std::string file;
    app.add_option("FILE", file, "cross reference file (.PXR)")->required();
    CLI11_PARSE(app, argc, argv);

    qv::crossprobe::CrossTable table;
    if (!table.load(file)) {
        std::cerr << "qvxref: cannot open " << file << "\n";
        return 2;
    }
    std::string out;
    for (const std::string& line : qv::tools::crossReferenceListing(table)) {
        out += line;
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
