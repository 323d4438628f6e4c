// qvmdb: builds and reads message catalogues.
//   qvmdb build SOURCE OUT        SOURCE: one "NUMBER<TAB>TEXT" a line
//   qvmdb get CATALOGUE NUMBER... one line per number, as the program's loader returns it

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "CatalogueWriter.h"
#include "catalogue/MessageCatalogue.h"
#include "platform/Files.h"

namespace {

int build(const std::string& source, const std::string& outPath) {
    std::string text;
    if (!qv::platform::readFile(source, text)) {
        std::cerr << "qvmdb: cannot read " << source << "\n";
        return 2;
    }
    std::vector<qv::qvmdb::Message> messages;
    std::string error;
    std::string bytes;
    // buildCatalogue runs only on a source that parsed without an error. A parse error begins with
    // its line number, so the message reads SOURCE:3: and then the problem.
    if (!qv::qvmdb::parseSource(text, messages, error) ||
        !qv::qvmdb::buildCatalogue(messages, bytes, error)) {
        std::cerr << "qvmdb: " << source << ":" << error << "\n";
        return 2;
    }
    // Opening truncates the file, so it comes after parsing and building: a bad source leaves an
    // existing catalogue untouched.
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    // The stream buffers, so a full disk may show only at the flush.
    if (!(out << bytes) || !out.flush()) {
        std::cerr << "qvmdb: cannot write " << outPath << "\n";
        return 2;
    }
    return 0;
}

// Loads the catalogue once, then prints the texts in the order the numbers were given, repeats
// included. The lookups name no catalogue and rely on the loaded one, so closing comes last.
int get(const std::string& path, const std::vector<int>& numbers) {
    if (qv::catalogue::LoadMessageCatalogueFrom(path) != 0) {
        std::cerr << "qvmdb: " << path << " cannot be opened or is not a message catalogue\n";
        return 2;
    }
    for (int n : numbers) {
        std::cout << qv::catalogue::GetMessageText(n) << "\n";
    }
    qv::catalogue::CloseMessageCatalogue();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Builds and reads message catalogues", "qvmdb"};
    app.require_subcommand(1);

    std::string source, out, catalogue;
    std::vector<int> numbers;
    auto* b = app.add_subcommand("build", "build a catalogue from a text source");
    b->add_option("SOURCE", source, "one NUMBER<TAB>TEXT a line")->required();
    b->add_option("OUT", out, "catalogue to write")->required();
    auto* g = app.add_subcommand("get", "print message texts");
    g->add_option("CATALOGUE", catalogue)->required();
    g->add_option("NUMBER", numbers)->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int rc = app.exit(e);
        // exit prints the help or the error. Its result is 0 for --help; the library's various
        // error codes all become 2.
        return rc == 0 ? 0 : 2;
    }
    if (*b) {
        return build(source, out);
    }
    // Exactly one subcommand is required, so without build it must be get.
    return get(catalogue, numbers);
}
