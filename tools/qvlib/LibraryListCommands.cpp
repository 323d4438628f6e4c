// qvlib libs / new-library: the layout application's library list, as the program reads it
// from the layout configuration file, and a new library made the way the Library page makes
// one.

#include <memory>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "catalogue/MessageCatalogue.h"
#include "libdb/LibrarySet.h"
#include "libtext/MessageText.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "sectionfile/LibFile.h"
#include "shell/AppPaths.h"
#include "shell/LayoutConfiguration.h"

namespace qv::tools {
namespace {

// The configuration file given, and the catalogue found through its "SystemDir".
bool useConfiguration(const std::string& config, CommandIo& io) {
    if (std::string why = platform::readProblem(config); !why.empty()) {
        io.err << "qvlib: " << config << ": " << why << "\n";
        return false;
    }
    if (!platform::fileExists(config)) {
        io.err << "qvlib: " << config << ": not a file\n";
        return false;
    }
    // Its folder is where the list's relative folders are taken from and kept relative to.
    shell::setLayoutConfigurationPath(platform::absolutePath(config));
    sectionfile::LibFileInit();
    if (catalogue::LoadMessageCatalogue() != 0) {
        io.err << "qvlib: the message catalogue named by " << config << " cannot be loaded\n";
        return false;
    }
    return true;
}

std::string flagLetters(const libdb::LibraryRecord& r) {
    std::string value = libdb::formatLibraryListValue(r);
    return value.substr(value.size() - 3);
}

void printLibrary(CommandIo& io, int place, const libdb::LibraryRecord& r) {
    io.out << place << '\t' << r.name << '\t' << r.folder << '\t' << flagLetters(r) << '\n';
}

int listLibraries(const std::string& config, CommandIo& io) {
    if (!useConfiguration(config, io)) {
        return kExitCannot;
    }
    libdb::LibrarySet set;
    int count = set.LoadLibraryList();
    for (int place = 0; place < count; ++place) {
        libdb::LibraryRecord r;
        if (set.GetLibrary(place, r) == 0) {
            printLibrary(io, place, r);
        }
    }
    return kExitOk;
}

int newLibrary(const std::string& config, const std::string& target, CommandIo& io) {
    platform::PathParts parts = platform::splitPath(target);
    if (parts.base.empty()) {
        io.err << "qvlib: " << target << " names no library: give FOLDER/NAME\n";
        return kExitCannot;
    }
    if (!useConfiguration(config, io)) {
        return kExitCannot;
    }
    // The folder is read as the list's folders are: a relative one (none, for a bare name)
    // from the configuration file's folder, an absolute one as it stands. The list then keeps
    // it as it keeps them, relative to that folder when it lies inside it.
    const std::string given = parts.drive + parts.dir;
    const std::string folder = shell::LayoutPathFromStored(given.empty() ? "./" : given);
    libdb::LibrarySet set;
    set.LoadLibraryList();
    int created = set.CreateLibrary(parts.base, folder);
    int place = set.FindLibrary(parts.base);
    if (place >= 0) {
        set.SetLibraryFlags(place, 1, 1);
        set.WriteLibraryList();
        set.CloseAllLibraries();
    }
    if (created != 0) {
        io.err << "qvlib: cannot create library " << parts.base << " in " << folder;
        // The folder's own trouble says more than the library's message.
        std::string why = platform::readProblem(folder);
        if (why.empty() && platform::isWriteProtected(folder)) {
            why = "the folder is read-only";
        } else if (!why.empty()) {
            why = "the folder: " + why;
        } else {
            why = libtext::libraryErrorText();
        }
        if (!why.empty()) {
            io.err << ": " << why;
        }
        io.err << '\n';
        return kExitProblem;
    }
    libdb::LibraryRecord r;
    set.GetLibrary(place, r);
    printLibrary(io, place, r);
    return kExitOk;
}

}  // namespace

// qvlib libs --config FILE
void addLibsCommand(CLI::App& app, CommandRun& run) {
    auto config = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand(
        "libs", "Print the layout application's library list: PLACE NAME FOLDER FLAGS");
    sub->add_option("--config", *config, "layout configuration file")->required();
    sub->callback(
        [config, &run] { run = [config](CommandIo& io) { return listLibraries(*config, io); }; });
}

// qvlib new-library --config FILE FOLDER/NAME
void addNewLibraryCommand(CLI::App& app, CommandRun& run) {
    auto config = std::make_shared<std::string>();
    auto target = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand(
        "new-library",
        "Create the library FOLDER/NAME (its four files emptied) and put it in the list");
    sub->add_option("--config", *config, "layout configuration file")->required();
    sub->add_option("FOLDER/NAME", *target, "folder and library name")->required();
    sub->callback([config, target, &run] {
        run = [config, target](CommandIo& io) { return newLibrary(*config, *target, io); };
    });
}

}  // namespace qv::tools
