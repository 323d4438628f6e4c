/*
 * Creates the section files of a library from a base path by appending each extension in turn. The
 * parser fills a shared options object, and the stored action later hands it to createLibrary.
 * That function first looks for existing files, unless forced, and then creates the files one by
 * one.
 */
#include <memory>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "sectionfile/LibFile.h"

namespace qv::tools {
namespace {

constexpr int kNewCapacity = 256;
constexpr const char* kSectionExtensions[] = {".pt3", ".pd3", ".ld3", ".ln3"};

struct CreateOptions {
    std::string base;
    bool force = false;
};

int createLibrary(const CreateOptions& o, CommandIo& io) {
    // A path ending in a separator has no name part, and would otherwise yield files called just
    // ".pt3" and so on.
    if (platform::fileNamePart(o.base).empty()) {
        io.err << "qvlib: " << o.base << " names no library: give FOLDER/NAME\n";
        return kExitCannot;
    }
    // A library is four files; refuse before touching any of them.
    if (!o.force) {
        for (const char* ext : kSectionExtensions) {
            // The extension is appended, not substituted, so the base "libs/a.b" gives
            // "libs/a.b.pt3".
            std::string path = o.base + ext;
            if (platform::fileExists(path)) {
                io.err << "qvlib: " << path
                       << " exists; use --force to replace the library with an empty one\n";
                return kExitCannot;
            }
        }
    }
    // The first failure ends the loop, and files created in earlier rounds stay on disk.
    for (const char* ext : kSectionExtensions) {
        std::string path = o.base + ext;
        sectionfile::LibFileResult rc =
            sectionfile::LibFileCreate(path, kNewCapacity, sectionfile::kLibFileVersion);
        if (rc != sectionfile::LF_OK) {
            io.err << "qvlib: cannot create " << path << ": ";
            // The usual reason is the folder's; else the engine's words.
            platform::PathParts parts = platform::splitPath(path);
            // A bare name has neither drive nor folder, so the current folder is the one examined.
            const std::string folder =
                parts.drive.empty() && parts.dir.empty() ? "." : parts.drive + parts.dir;
            if (std::string why = platform::readProblem(folder); !why.empty()) {
                io.err << "the folder " << folder << ": " << why << '\n';
            } else {
                io.err << sectionfile::LibFileResultText(rc) << '\n';
            }
            return kExitCannot;
        }
    }
    return kExitOk;
}

}  // namespace

// qvlib create FOLDER/NAME: the four empty section files of a library.
void addCreateCommand(CLI::App& app, CommandRun& run) {
    auto options = std::make_shared<CreateOptions>();
    CLI::App* sub = app.add_subcommand(
        "create", "Create the four empty section files NAME.pt3, .pd3, .ld3 and .ln3");
    sub->add_option("FOLDER/NAME", options->base, "folder and library name")->required();
    sub->add_flag("--force", options->force, "replace existing section files");
    // Options are shared with the action because it runs after this function has returned.
    sub->callback([options, &run] {
        run = [options](CommandIo& io) { return createLibrary(*options, io); };
    });
}

}  // namespace qv::tools
