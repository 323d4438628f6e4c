/*
 * Runs fuzz bytes through the library parts import in a process-wide scratch setting.
 * prepareImportFuzz builds that setting once: a temporary folder, a configuration file, a desktop
 * that answers by itself, a log that discards its text, the message catalogue and an empty
 * library. importFuzzInput then writes its bytes to one input file, imports it and counts the
 * lines that could start an item. finishImportFuzz detaches the desktop and log host and deletes
 * everything, after which an input returns an empty result until the setting is prepared again.
 */
#include "ImportInput.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>

#include "catalogue/MessageCatalogue.h"
#include "libdb/ItemStore.h"
#include "libdb/LibrarySet.h"
#include "libimport/LibraryPartsImport.h"
#include "libtext/ImportLog.h"
#include "platform/Profile.h"
#include "shell/AppPaths.h"
#include "shell/Desktop.h"

namespace qv::fuzz {

namespace fs = std::filesystem;

namespace {

// Answers every question in turn with Yes, No and Cancel, and shows nothing.
class QuietDesktop : public shell::Desktop {
  public:
    int messageBox(const shell::MessageBoxRequest&) override {
        static const int answers[] = {shell::kIdYes, shell::kIdNo, shell::kIdCancel};
        // The count runs on from one input to the next, so the answers an input gets depend on how
        // many questions came before it. The fourth question gets Yes again.
        return answers[next_++ % 3];
    }
    bool isMainWindowMinimised() override { return false; }
    void restoreMainWindow() override {}
    std::optional<std::string> openFile(const shell::FilePromptRequest&) override { return {}; }
    std::optional<std::string> saveFile(const shell::FilePromptRequest&) override { return {}; }
    void beginWaitCursor() override {}
    void endWaitCursor() override {}
    bool startHelp(const std::string&) override { return true; }

  private:
    unsigned next_ = 0;
};

class NullBuffer : public std::streambuf {
  protected:
    // The buffer has no space of its own, so characters written to it arrive here. Returning the
    // character reports it as taken, which keeps the stream from going bad.
    int overflow(int c) override { return c; }
};

// The order of the members matters: nullStream is built on nullBuffer, and logHost on nullStream.
// Destruction runs the other way, so the log host goes before the stream it was given.
struct Scratch {
    fs::path dir;
    std::string libraryFolder;
    std::string input;
    QuietDesktop desktop;
    NullBuffer nullBuffer;
    std::ostream nullStream{&nullBuffer};
    std::unique_ptr<libtext::PrintLogHost> logHost;
    unsigned runs = 0;
};

Scratch* gScratch = nullptr;

bool makeLibrary() {
    libdb::LibrarySet set;
    set.LoadLibraryList();
    return set.CreateLibrary("fuzz", gScratch->libraryFolder) == 0;
}

}  // namespace

bool prepareImportFuzz(const std::string& catalogue) {
    if (gScratch != nullptr) {
        return true;
    }
    gScratch = new Scratch;
    gScratch->dir = fs::temp_directory_path() / ("qv-import-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(gScratch->dir / "lib");
    // The trailing slash is needed because importFuzzInput appends the library's name directly.
    gScratch->libraryFolder = (gScratch->dir / "lib").string() + "/";
    gScratch->input = (gScratch->dir / "input.txt").string();
    std::string config = (gScratch->dir / "boardwright.ini").string();
    // The configuration file is written before the layout application's path is pointed at it, and
    // both come before the catalogue is loaded.
    platform::Profile(config).write("directories", "SystemDir",
                                    fs::path(catalogue).parent_path().string());
    shell::setLayoutConfigurationPath(config);
    shell::setCurrentDesktop(&gScratch->desktop);
    gScratch->logHost = std::make_unique<libtext::PrintLogHost>((gScratch->dir / "").string(),
                                                                gScratch->nullStream);
    libtext::setImportLogHost(gScratch->logHost.get());
    // The library is made only if the catalogue loaded; both calls report success as 0.
    return catalogue::LoadMessageCatalogueFrom(catalogue) == 0 && makeLibrary();
}

ImportRun importFuzzInput(const std::uint8_t* data, std::size_t size) {
    ImportRun run;
    if (gScratch == nullptr) {
        return run;
    }
    // The library from prepareImportFuzz serves inputs 1 to 255, and inputs 256, 512 and so on
    // start with a new one.
    if (++gScratch->runs % 256 == 0) {
        makeLibrary();
    }
    {
        // The block closes the stream, so the bytes are out of its buffer before the import opens
        // the file.
        std::ofstream out(gScratch->input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static const int modes[] = {libdb::STORE_OVERWRITE, libdb::STORE_KEEP, libdb::STORE_ASK};
    // A first byte of 7 gives 7 % 3 = 1, STORE_KEEP; empty input gives STORE_OVERWRITE. The byte
    // also stays in the file as its first character.
    int mode = modes[(size > 0 ? data[0] : 0) % 3];
    libimport::LibraryPartsOutcome outcome =
        libimport::LoadLibraryParts(gScratch->input, gScratch->libraryFolder + "fuzz", mode);
    run.result = outcome.result;
    run.stored = outcome.stored;
    bool inLine = false;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            // The compare is signed, so bytes from 0x80 up count as blank, like spaces and control
            // characters. A line is counted once, at its first visible character: "  \nAB\n \nC"
            // gives 2.
            inLine = false;
        } else if (!inLine && static_cast<signed char>(data[i]) > 32) {
            inLine = true;
            ++run.headerLines;
        }
    }
    return run;
}

void finishImportFuzz() {
    if (gScratch == nullptr) {
        return;
    }
    // The log host and the desktop live inside gScratch, so both are unregistered before it is
    // deleted.
    libtext::setImportLogHost(nullptr);
    shell::setCurrentDesktop(nullptr);
    std::error_code ec;
    // The error code form is used so that a file that cannot be removed does not throw.
    fs::remove_all(gScratch->dir, ec);
    delete gScratch;
    gScratch = nullptr;
}

}  // namespace qv::fuzz
