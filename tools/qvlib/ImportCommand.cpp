// qvlib import --config FILE --library FOLDER/NAME [--mode keep|overwrite|ask] ASCIIFILE
//
// Runs the library parts step on ASCIIFILE: the library is looked up in the list of the
// layout configuration FILE by its folder and name (ignoring case) and the part types are
// stored into it under the mode. Prints "stored N". The import log "rizoriz.err" is written in
// the current folder, and its text goes to standard error when it holds problems.
// Exit status: 0 the step ran (also when items were rejected), 1 the step failed with one of
// its messages or the ASCII file is no part types file (empty, binary, another first line),
// 2 a usage error or a file that cannot be read.

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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

// The import log printed under a line that says what follows, so that every message of the
// command starts with its name.
class HeadedLogHost : public libtext::PrintLogHost {
  public:
    HeadedLogHost(std::string projectDirectory, std::ostream& err)
        : PrintLogHost(std::move(projectDirectory), err), err_(&err) {}
    void showLog(const std::string& path) override {
        *err_ << "qvlib import: problems, as the import log " << path << " has them:\n";
        PrintLogHost::showLog(path);
    }

  private:
    std::ostream* err_;
};

// Holds a desktop and an import log host installed for the command's duration.
class CommandSurroundings {
  public:
    CommandSurroundings(bool ask, std::ostream& err)
        : terminal_(err, "qvlib import: "),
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
    HeadedLogHost logHost_;
    libtext::ImportLogHost* previousHost_;
};

// Why `text`, the whole ASCII file, cannot be a part types file, or empty. A library section
// file given by mistake holds zero bytes, which no text file does.
std::string notPartTypes(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        return "it holds binary data, not the text of a TROX ASCII part types file (a library "
               "section file is read by qvlib list and export)";
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return "it is empty: there are no part types to import";
    }
    return {};
}

// The lines of `text` each after "qvlib import: ", the first one naming the file.
void printRefusal(CommandIo& io, const std::string& file, std::string_view text) {
    io.err << "qvlib import: " << file << ": ";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        io.err << (start == 0 ? "" : "qvlib import:   ") << line << '\n';
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
}

int runImport(const ImportOptions& o, CommandIo& io) {
    static const std::map<std::string, int> modes = {{"keep", libdb::STORE_KEEP},
                                                     {"overwrite", libdb::STORE_OVERWRITE},
                                                     {"ask", libdb::STORE_ASK}};
    auto mode = modes.find(o.mode);
    if (mode == modes.end()) {
        io.err << "qvlib import: --mode must be keep, overwrite or ask\n";
        return kExitCannot;
    }
    for (const std::string* file : {&o.config, &o.asciiFile}) {
        if (std::string why = platform::readProblem(*file); !why.empty()) {
            io.err << "qvlib import: " << *file << ": " << why << "\n";
            return kExitCannot;
        }
        if (!platform::fileExists(*file)) {
            io.err << "qvlib import: " << *file << ": not a file\n";
            return kExitCannot;
        }
    }
    std::string text;
    if (!platform::readFile(o.asciiFile, text)) {
        io.err << "qvlib import: " << o.asciiFile << ": cannot be read\n";
        return kExitCannot;
    }
    if (std::string why = notPartTypes(text); !why.empty()) {
        io.err << "qvlib import: " << o.asciiFile << " is no part types file: " << why << "\n";
        return kExitProblem;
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
    if (outcome.refused) {
        // Its first line is another file's, or another version's: nothing was tried.
        printRefusal(io, o.asciiFile, libtext::libraryErrorText());
        return kExitProblem;
    }
    if (outcome.result != 1) {
        return kExitProblem;
    }
    io.out << "stored " << outcome.stored << "\n";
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
