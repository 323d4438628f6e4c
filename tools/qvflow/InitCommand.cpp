// init: a workspace made from a schematic project alone, ready for forward annotation: an
// empty board of the design that the layout application opens at start, a fresh layout
// installation with one empty target library in its library list, and the settings naming
// that library and the project's configuration file.

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "catalogue/MessageCatalogue.h"
#include "libdb/LibrarySet.h"
#include "libtext/MessageText.h"
#include "platform/Files.h"
#include "platform/InstallLayout.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "sectionfile/LibFile.h"
#include "shell/AppPaths.h"
#include "workspace/Workspace.h"

namespace qv::qvflow {

namespace {

namespace fs = std::filesystem;

// The designs of a project: the names that have a sheet 1 in its SCH folder.
std::vector<std::string> designsOf(const std::string& project) {
    std::set<std::string> designs;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(project + "/SCH", ec)) {
        if (entry.path().extension() == ".1" && entry.is_regular_file(ec)) {
            designs.insert(entry.path().stem().string());
        }
    }
    return {designs.begin(), designs.end()};
}

// The configuration file of the project, by name: the one asked for, else the only ".cfg" at
// its top, else "forward.cfg" among several. Empty when none is found (`why` then says so).
std::string findConfiguration(const std::string& project, const std::string& asked,
                              std::string& why) {
    if (!asked.empty()) {
        if (!platform::fileExists(project + "/" + asked)) {
            why = "the project has no configuration file " + asked;
            return {};
        }
        return asked;
    }
    std::vector<std::string> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(project, ec)) {
        if (entry.path().extension() == ".cfg" && entry.is_regular_file(ec)) {
            found.push_back(entry.path().filename().string());
        }
    }
    if (found.size() == 1) {
        return found.front();
    }
    if (std::find(found.begin(), found.end(), "forward.cfg") != found.end()) {
        return "forward.cfg";
    }
    why = found.empty() ? "the project has no configuration file (.cfg)"
                        : "the project has several configuration files and no forward.cfg";
    return {};
}

// Makes the empty library and puts it in the list of the installation's configuration file,
// as the Library page does. Empty on success, else the reason.
std::string createLibrary(const workspace::WorkspacePaths& paths, const std::string& name) {
    shell::setLayoutConfigurationPath(paths.layoutConfiguration);
    sectionfile::LibFileInit();
    if (catalogue::LoadMessageCatalogue() != 0) {
        return "the message catalogue " + paths.catalogue + " cannot be loaded";
    }
    std::string why;
    {
        libdb::LibrarySet set;
        set.LoadLibraryList();
        if (set.CreateLibrary(name, paths.libDir + "/") != 0) {
            why = "cannot create the library " + name + " in " + paths.libDir;
            std::string text = libtext::libraryErrorText();
            if (!text.empty()) {
                why += ": " + text;
            }
        } else {
            int place = set.FindLibrary(name);
            set.SetLibraryFlags(place, 1, 1);
            set.WriteLibraryList();
        }
        set.CloseAllLibraries();
    }
    catalogue::CloseMessageCatalogue();
    return why;
}

// Takes back what a failed init made: the folder's contents, and the folder when it was new.
void removeMade(const std::string& folder, bool existed) {
    std::error_code ec;
    if (!existed) {
        fs::remove_all(folder, ec);
        return;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        fs::remove_all(entry.path(), ec);
    }
}

}  // namespace

int runInitCommand(const FlowRequest& request, FlowIo& io) {
    auto refused = [&io](const std::string& why) {
        io.err << "qvflow init: " << why << '\n';
        return kExitRefused;
    };

    const std::string project = fs::absolute(request.project).lexically_normal().string();
    for (const std::string& folder : {project, project + "/SCH"}) {
        std::string why = platform::readProblem(folder);
        if (!why.empty() && why != "no such file or directory") {
            return refused("the project folder " + folder + " cannot be read: " + why);
        }
    }
    if (!platform::directoryExists(project)) {
        return refused("the project folder " + project + " does not exist");
    }
    if (!platform::directoryExists(project + "/SCH")) {
        return refused(request.project + " is not a schematic project: it has no SCH folder");
    }
    std::string design = request.design;
    if (design.empty()) {
        std::vector<std::string> designs = designsOf(project);
        if (designs.size() != 1) {
            std::string text = designs.empty() ? "the project has no design (no SCH/<design>.1)"
                                               : "the project has several designs (";
            for (size_t i = 0; i < designs.size(); ++i) {
                text += (i ? ", " : "") + designs[i];
            }
            return refused(designs.empty() ? text : text + "): choose one with --design");
        }
        design = designs.front();
    } else if (!platform::fileExists(project + "/SCH/" + design + ".1")) {
        return refused("the project has no design " + design + " (no SCH/" + design + ".1)");
    }
    std::string library = request.initLibrary.empty() ? design : request.initLibrary;
    if (library.find_first_of("/\\:") != std::string::npos) {
        return refused("--library takes a library name without a folder");
    }
    std::string why;
    std::string configuration = findConfiguration(project, request.initConfiguration, why);
    if (configuration.empty() && !request.initConfiguration.empty()) {
        return refused(why);
    }
    std::string catalogueFile =
        request.catalogue.empty() ? platform::findData("boardwright.mdb") : request.catalogue;
    if (catalogueFile.empty() || !platform::fileExists(catalogueFile)) {
        return refused(catalogueFile.empty()
                           ? "no message catalogue boardwright.mdb found: give --catalogue"
                           : "no message catalogue " + catalogueFile);
    }

    const std::string folder = request.workspace;
    std::error_code ec;
    const bool existed = fs::exists(folder, ec);
    std::string error;
    if (!workspace::createWorkspace(folder, {project, design, catalogueFile}, &error)) {
        // A folder that held files already is not ours to tidy.
        if (error.find("not empty") == std::string::npos) {
            removeMade(folder, existed);
        }
        return refused(error);
    }
    workspace::WorkspacePaths paths(folder);
    std::string libraryProblem = createLibrary(paths, library);
    if (!libraryProblem.empty()) {
        removeMade(folder, existed);
        return refused(libraryProblem);
    }
    // Kept relative to the workspace, which holds the settings file, so that a copy of the
    // workspace names its own library and configuration file.
    std::vector<platform::ProfileEntry> settings = {
        {"Library_Property", "Library_Name",
         platform::storedPath(paths.root, paths.libDir + "/" + library)}};
    if (!configuration.empty()) {
        settings.push_back({"Documents", "Fwd_Bck_Configuration_Document",
                            platform::storedPath(paths.root, paths.project + "/" + configuration)});
    }
    if (!platform::Profile(paths.settings).writeAll(settings)) {
        removeMade(folder, existed);
        return refused("cannot write the settings file " + paths.settings);
    }

    io.out << "workspace " << paths.root << '\n'
           << "  project   " << paths.project << " (from " << project << ")\n"
           << "  design    " << design << '\n'
           << "  board     " << paths.boards << "/" << design << ".pcb (empty)\n"
           << "  library   " << paths.libDir << "/" << library << " (empty; the target of "
           << "library parts)\n"
           << "  configuration "
           << (configuration.empty() ? "none (" + why + "; give --config to the commands)"
                                     : paths.project + "/" + configuration)
           << '\n';
    return kExitDone;
}

}  // namespace qv::qvflow
