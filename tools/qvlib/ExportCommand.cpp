// qvlib export FILE.pt3 [KEY...]
//
// Writes the part types stored in a part types section file (all of them in key order, or
// those named) as a version 3 TROX ASCII part types file on standard output. An alias names
// its part type. Every item written reads back through `qvlib import` into the same stored
// bytes; a part type that has no such text is left out with a message.
// Exit status: 0 all written, 1 a key not found or a part type left out, 2 the file cannot be
// read or is not a section file.

#include <memory>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "SectionFileImage.h"
#include "libdb/ItemStore.h"
#include "libimport/PartTypesWriter.h"
#include "libtext/PartTypeRecord.h"
#include "libtext/RecordEncoding.h"

namespace qv::tools {

namespace {

struct ExportOptions {
    std::string file;
    std::vector<std::string> keys;
};

// The slot of key, or -1.
std::int32_t findSlot(const SectionFileImage& image, std::string_view key) {
    for (std::int32_t slot = 0; slot < image.header.count; ++slot) {
        if (image.entry(slot).keyView() == key) {
            return slot;
        }
    }
    return -1;
}

int runExport(const ExportOptions& o, CommandIo& io) {
    SectionFileImage image;
    if (!loadSectionFile(o.file, image, io.err)) {
        return kExitCannot;
    }
    if (!image.indexFits()) {
        io.err << "qvlib: " << o.file << " is not a section file (qvlib check tells more)\n";
        return kExitCannot;
    }
    int status = kExitOk;
    std::vector<std::int32_t> slots;
    if (o.keys.empty()) {
        for (std::int32_t slot = 0; slot < image.header.count; ++slot) {
            if ((image.entry(slot).flags & libdb::kItemIsAlias) == 0) {
                slots.push_back(slot);
            }
        }
    } else {
        std::set<std::int32_t> seen;
        for (const std::string& key : o.keys) {
            std::int32_t slot = findSlot(image, key);
            if (slot >= 0 && (image.entry(slot).flags & libdb::kItemIsAlias) != 0) {
                // An alias is its prefix followed by its part type's name without the backslash.
                sectionfile::LibFileEntry alias = image.entry(slot);
                std::string main = "\\" + std::string(alias.keyView().substr(std::min<std::size_t>(
                                              alias.byte63, alias.keyView().size())));
                slot = findSlot(image, main);
            }
            if (slot < 0) {
                io.err << "qvlib: no part type " << key << " in " << o.file << "\n";
                status = kExitProblem;
            } else if (seen.insert(slot).second) {
                slots.push_back(slot);
            }
        }
    }

    io.out << libimport::kPartTypesHeaderLine << "\n";
    const std::int64_t dataStart = sectionfile::libFileDataStart(image.header.capacity);
    auto record = std::make_unique<libtext::PartTypeRecord>();
    for (std::int32_t slot : slots) {
        sectionfile::LibFileEntry e = image.entry(slot);
        std::string key(e.keyView());
        std::int64_t start = dataStart + e.dataOffset;
        if (e.dataOffset < 0 || e.dataLength < 0 || start + e.dataLength > image.size()) {
            io.err << "qvlib: the body of " << key << " lies outside " << o.file << "\n";
            status = kExitProblem;
            continue;
        }
        std::span<const std::uint8_t> body(image.at(start), static_cast<std::size_t>(e.dataLength));
        if (libtext::decode(body, *record) != 0) {
            io.err << "qvlib: the body of " << key << " is not a part type record\n";
            status = kExitProblem;
            continue;
        }
        std::string text = libimport::formatPartType(*record);
        if (!libimport::readsBackAs(text, key, body)) {
            io.err << "qvlib: " << key
                   << " has no part types text that reads back the same; left out\n";
            status = kExitProblem;
            continue;
        }
        io.out << "\n" << text;
    }
    return status;
}

}  // namespace

void addExportCommand(CLI::App& app, CommandRun& run) {
    auto options = std::make_shared<ExportOptions>();
    CLI::App* cmd = app.add_subcommand(
        "export", "Write the part types of a section file as a TROX ASCII part types file");
    cmd->add_option("FILE", options->file, "part types section file (.pt3)")->required();
    cmd->add_option("KEY", options->keys, "part types to write (all when none is named)");
    cmd->callback(
        [options, &run] { run = [options](CommandIo& io) { return runExport(*options, io); }; });
}

}  // namespace qv::tools
