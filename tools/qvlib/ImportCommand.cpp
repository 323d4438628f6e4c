// qvlib import --config FILE --library FOLDER/NAME [--mode keep|overwrite|ask] ASCIIFILE
//
// Runs the library parts step on ASCIIFILE: the library is looked up in the list of the
// layout configuration FILE by its folder and name (ignoring case) and the part types are
// stored into it under the mode. Prints "stored N". The import log "rizoriz.err" is written in
// the current folder, and its text goes to standard error when it holds problems.
// Exit status: 0 the step ran (also when items were rejected), 1 the step failed with one of
// its messages, 2 a usage or file error (also an ASCII file refused as a whole).

#include <iostream>
#include <map>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "AskingDesktop.h"
#include "Commands.h"
#include "catalogue/MessageCatalogue.h"
#include "libdb/ItemStore.h"
#include "libimport/LibraryPartsImport.h"
#include "libtext/ImportLog.h"
#include "libtext/MessageText.h"
#include "platform/Files.h"
#include "sectionfile/LibFile.h"
#include "shell/AppPaths.h"
#include "shell/Desktop.h"
#include "shell/TerminalDesktop.h"

namespace qv::tools {

namespace {

struct ImportOptions {
    std::string config;
    std::string library;
    std::string mode = "overwrite";
    std::string asciiFile;
};

// Holds a desktop and an import log host installed for the command's duration.
class CommandSurroundings {
  public:
    CommandSurroundings(bool ask, std::ostream& err)
        : terminal_(err),
          asking_(std::cin, err),
          previousDesktop_(
              shell::setCurrentDesktop(ask ? static_cast<shell::Desktop*>(&asking_) : &terminal_)),
          logHost_(platform::currentDirectory(), err),
          previousHost_(libtext::setImportLogHost(&logHost_)) {}
    ~CommandSurroundings() {
        libtext::CloseImportLog();
        libtext::setImportLogHost(previousHost_);
        shell::setCurrentDesktop(previousDesktop_);
    }

  private:
    shell::TerminalDesktop terminal_;
    AskingDesktop asking_;
    shell::Desktop* previousDesktop_;
    libtext::PrintLogHost logHost_;
    libtext::ImportLogHost* previousHost_;
};

int runImport(const ImportOptions& o, CommandIo& io) {
    static const std::map<std::string, int> modes = {{"keep", libdb::STORE_KEEP},
                                                     {"overwrite", libdb::STORE_OVERWRITE},
                                                     {"ask", libdb::STORE_ASK}};
    auto mode = modes.find(o.mode);
    if (mode == modes.end()) {
        io.err << "qvlib import: --mode must be keep, overwrite or ask\n";
        return kExitCannot;
    }
    if (!platform::fileExists(o.config)) {
        io.err << "qvlib import: no layout configuration file " << o.config << "\n";
        return kExitCannot;
    }
    shell::setLayoutConfigurationPath(o.config);
    sectionfile::LibFileInit();
    if (catalogue::LoadMessageCatalogue() != 0) {
        io.err << "qvlib import: the layout application's message catalogue cannot be "
                  "loaded (SystemDir of "
               << o.config << ")\n";
        return kExitCannot;
    }
    CommandSurroundings surroundings(mode->second == libdb::STORE_ASK, io.err);
    libimport::LibraryPartsOutcome outcome =
        libimport::LoadLibraryParts(o.asciiFile, o.library, mode->second);
    if (outcome.result != 1) {
        return kExitProblem;
    }
    io.out << "stored " << outcome.stored << "\n";
    if (outcome.refused) {
        io.err << libtext::libraryErrorText() << "\n";
        return kExitCannot;
    }
    return kExitOk;
}

}  // namespace

void addImportCommand(CLI::App& app, CommandRun& run) {
    auto options = std::make_shared<ImportOptions>();
    CLI::App* cmd = app.add_subcommand(
        "import", "Import the part types of a TROX ASCII file into a library of the list");
    cmd->add_option("--config", options->config, "the layout configuration file")->required();
    cmd->add_option("--library", options->library, "the target library as FOLDER/NAME")->required();
    cmd->add_option("--mode", options->mode,
                    "what happens to existing part types: keep, overwrite (default) or ask");
    cmd->add_option("ASCIIFILE", options->asciiFile, "the TROX ASCII part types file")->required();
    cmd->callback(
        [options, &run] { run = [options](CommandIo& io) { return runImport(*options, io); }; });
}

}  // namespace qv::tools
