/*
 * Runs the steps that the annotation workflows hand to other programs: two netlisters as child
 * processes, the ECO generator as a function called inside this process, and the ASCII export
 * through automation. Data passes between them as files, mostly in the schematic's project folder,
 * so a stale file is deleted before the step that should write it anew. The forward netlister and
 * the export must have run before GenerateEco, which compares their two netlists. Two replaceable
 * settings, a program folder and a generator entry point, live in function statics and hold for
 * the whole process. Failures come back as 0, or as a negative number from GenerateEco.
 */
#include "workflows/OutsideTools.h"

#include <dlfcn.h>

#include <utility>

#include "automation/AutomationError.h"
#include "automation/DispatchDriver.h"
#include "layout_client/BWRTClient.h"
#include "layout_client/BoardwrightTable.h"
#include "platform/Files.h"
#include "platform/InstallLayout.h"
#include "platform/Paths.h"
#include "schematic_client/VDClient.h"
#include "shell/AppPaths.h"
#include "shell/FileViewer.h"
#include "shell/LayoutConfiguration.h"
#include "shell/ShowMessage.h"
#include "shell/StdDialog.h"
#include "shell/StringTable.h"
#include "workflows/AnnotationSteps.h"
#include "workflows/WorkflowHost.h"
#include "workflows/WorkingFiles.h"

namespace qv::workflows {
namespace {

namespace bw = layout_client::bw;
using automation::Dispatch;
using automation::Ptr;

constexpr const char* kDeltaNetLibrary = "libdeltanet.so";
constexpr const char* kDeltaNetSymbol = "deltaNet";

void reportNotStarted(const std::string& what, const std::string& why) {
    shell::StdDialog dialog;
    dialog.DisplayMessage("Could not start " + what + ": " + why, shell::kMsgWarning);
}

// The netlister's command from the string table ("ZODEZU %s STD -config %s"), one argument per
// word, each "%s" word replaced by the next value as a whole argument: a design or folder name
// with blanks stays one argument and never reaches a shell.
std::vector<std::string> netlisterCommand(int commandId, const std::vector<std::string>& values) {
    std::vector<std::string> argv = platform::splitCommandLine(shell::LoadAppString(commandId));
    size_t next = 0;
    // Values are used up in order and only a word that is exactly "%s" takes one. With the values
    // "amp" and "/cfg/n.cfg" the command above becomes ZODEZU, amp, STD, -config, /cfg/n.cfg. A
    // "%s" left over once the values run out stays as it is.
    for (std::string& word : argv) {
        if (word == "%s" && next < values.size()) {
            word = values[next++];
        }
    }
    return argv;
}

// The schematic's name as the netlisters take it: its file name without the extension.
std::string schematicName(const schematic_client::VDClient& schematic) {
    return platform::splitPath(schematic.schematicPath).base;
}

// Runs one netlister in the project folder. The exit code, or nullopt (reported) when the
// program could not be started.
std::optional<int> runNetlister(WorkflowHost& host, int commandId, bool showReport) {
    schematic_client::VDClient& schematic = host.schematic();
    std::string report = platform::joinPath(schematic.workDir, kNetlisterReport);
    // Deleted first so that a report found after the run cannot be one left by an earlier run.
    platform::deleteFile(report);
    std::vector<std::string> argv =
        netlisterCommand(commandId, {schematicName(schematic), shell::netlistConfigurationPath()});
    // Copied before argv is moved away, because the message for a program that did not start still
    // needs the name.
    std::string program = argv.empty() ? std::string() : argv.front();
    platform::ProcessResult result = RunAndWait(
        std::move(argv), showReport ? std::optional(report) : std::nullopt, schematic.workDir);
    if (!result.started) {
        reportNotStarted(program, result.error);
        return std::nullopt;
    }
    return result.exitCode;
}

// Three states count here: nullopt searches the installed helpers, a folder name searches that
// folder alone, and an empty string searches nowhere and leaves the bare name.
std::optional<std::string>& programFolderOverride() {
    static std::optional<std::string> folder;
    return folder;
}

DeltaNetEntry& deltaNetOverride() {
    static DeltaNetEntry entry = nullptr;
    return entry;
}

// The generator's entry point from the library beside this program or among the installed
// helpers, else from the loader's search path. The library stays loaded for the life of the
// process.
DeltaNetEntry loadDeltaNet(std::string& error) {
    // Only a successful lookup is remembered. After a failure the entry is still null, so the next
    // call tries to load the library again.
    static DeltaNetEntry entry = nullptr;
    if (entry) {
        return entry;
    }
    std::string installed = platform::findHelper(kDeltaNetLibrary);
    // RTLD_NOW resolves the library's function references here, so a missing one shows up as a
    // load error with a reason and not in the middle of a comparison. RTLD_LOCAL keeps its symbols
    // from being used to resolve those of libraries loaded later.
    void* library =
        dlopen(installed.empty() ? kDeltaNetLibrary : installed.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = why ? why : "the library could not be loaded";
        return nullptr;
    }
    entry = reinterpret_cast<DeltaNetEntry>(dlsym(library, kDeltaNetSymbol));
    if (!entry) {
        error = std::string("the library has no entry point ") + kDeltaNetSymbol;
    }
    return entry;
}

}  // namespace

std::string findOutsideProgram(std::string_view name) {
    if (const std::optional<std::string>& folder = programFolderOverride()) {
        std::string beside = platform::joinPath(*folder, name);
        return !folder->empty() && platform::programExists(beside) ? beside : std::string(name);
    }
    std::string installed = platform::findHelper(name);
    return !installed.empty() && platform::programExists(installed) ? installed : std::string(name);
}

std::optional<std::string> setOutsideProgramFolder(std::optional<std::string> folder) {
    // Handing back the old value lets a caller restore it afterwards by passing it in again.
    return std::exchange(programFolderOverride(), std::move(folder));
}

platform::ProcessResult RunAndWait(std::vector<std::string> argv,
                                   const std::optional<std::string>& reportFile,
                                   const std::string& workDir) {
    if (argv.empty()) {
        return {false, -1, "no program given"};
    }
    argv.front() = findOutsideProgram(argv.front());
    platform::ProcessResult result = platform::runAndWait(argv, workDir);
    // The report is shown whatever the exit code was, as long as the program ran; judging the code
    // is left to the caller.
    if (result.started && reportFile) {
        shell::ShowFile(*reportFile);
    }
    return result;
}

int RunForwardNetlister(WorkflowHost& host, bool showReportOnSuccess) {
    // Passes false because showing the report depends on the exit code here: on success only when
    // asked, on failure after the message. A program that did not start has already been reported,
    // so that case returns without a second message.
    std::optional<int> exitCode = runNetlister(host, shell::kStrForwardNetlisterCommand, false);
    if (!exitCode) {
        return 0;
    }
    std::string report = platform::joinPath(host.schematic().workDir, kNetlisterReport);
    if (*exitCode == 0 || *exitCode == 1) {
        host.schematic().loadConversionTable();
        if (showReportOnSuccess) {
            shell::ShowFile(report);
        }
        return 1;
    }
    shell::ShowMessage(shell::kStrForwardNetlisterErrors, shell::kMsgWarning,
                       std::string(kNetlisterReport).c_str());
    shell::ShowFile(report);
    return 0;
}

int RunBackwardNetlister(WorkflowHost& host) {
    // With true the report is already on show before the exit code is judged, so the failure
    // branch adds only the message.
    std::optional<int> exitCode = runNetlister(host, shell::kStrBackwardNetlisterCommand, true);
    if (!exitCode) {
        return 0;
    }
    if (*exitCode == 0 || *exitCode == 1) {
        host.schematic().loadConversionTable();
        return 1;
    }
    shell::ShowMessage(shell::kStrBackwardNetlisterErrors, shell::kMsgWarning,
                       std::string(kNetlisterReport).c_str());
    return 0;
}

std::optional<std::vector<std::string>> EcoGeneratorArguments(WorkflowHost& host,
                                                              const std::string& firstNetlist,
                                                              int direction, bool withReport,
                                                              bool temporaryEco) {
    const schematic_client::VDClient& schematic = host.schematic();
    const OutsideToolSettings settings = host.outsideToolSettings();
    const std::string working = WorkingFile(schematic, ".asc");
    std::optional<std::string> eco =
        temporaryEco ? UniqueFileName("", ".eco") : WorkingFile(schematic, ".eco");
    if (!eco) {
        return std::nullopt;
    }
    // The workflows test whether this file exists to learn if there is an ECO, so an old one left
    // in place would pass for the result of this run.
    platform::deleteFile(*eco);

    // The order matters to GenerateEco, which reads the ECO name back from index 3 and the
    // difference report from index 4. Direction 0 puts firstNetlist at index 1 and the working
    // file at index 2; any other direction swaps them.
    std::vector<std::string> args;
    args.push_back(shell::ResolveLayoutPath(shell::kDirSystem));
    args.push_back(direction != 0 ? working : firstNetlist);
    args.push_back(direction != 0 ? firstNetlist : working);
    args.push_back(*eco);
    if (withReport) {
        platform::PathParts first = platform::splitPath(firstNetlist);
        // The report takes the first netlist's folder and base name: board.asc gives board.dif
        // beside it. GenerateEco cuts the two characters of "-d" off again to open the file.
        args.push_back("-d" + platform::makePath(first.drive, first.dir, first.base, ".dif"));
        args.push_back(direction != 0 ? "-nViewDraw" : "-nBoardwright");
        args.push_back(direction != 0 ? "-oBoardwright" : "-oViewDraw");
    }
    args.push_back("-e" + platform::joinPath(schematic.workDir, kEcoGeneratorErrors));
    if (!settings.unusedPinsNetName.empty()) {
        args.push_back("-u" + settings.unusedPinsNetName);
    }
    // Gives "-rp" for parts alone, "-ra" for attributes alone and "-rpa" for both; the switch is
    // left out when neither setting is exactly 1.
    if (settings.ecoRegisteredParts == 1 || settings.ecoRegisteredAttributes == 1) {
        args.push_back(std::string("-r") + (settings.ecoRegisteredParts == 1 ? "p" : "") +
                       (settings.ecoRegisteredAttributes == 1 ? "a" : ""));
    }
    args.push_back("-aPCB,PART,NET,PIN");
    return args;
}

int GenerateEco(WorkflowHost& host, const std::string& firstNetlist, int direction, bool withReport,
                bool temporaryEco) {
    // Only a test that a name can be had; the name itself is picked in EcoGeneratorArguments.
    if (temporaryEco && !FreeFileName("", ".eco", "a temporary ECO file")) {
        return -1;
    }
    std::optional<std::vector<std::string>> args =
        EcoGeneratorArguments(host, firstNetlist, direction, withReport, temporaryEco);
    if (!args) {
        return -1;
    }
    // A temporary ECO file is the user's once it is shown; until then it is this call's own.
    ScratchFiles unshownEco;
    if (temporaryEco) {
        unshownEco.add((*args)[3]);
    }
    // A replacement entry point comes first, and the library is then not loaded at all.
    DeltaNetEntry entry = deltaNetOverride();
    if (!entry) {
        std::string error;
        entry = loadDeltaNet(error);
        if (!entry) {
            reportNotStarted(std::string("the ECO generator ") + kDeltaNetLibrary, error);
            return -1;
        }
    }
    // The pointers lead into the strings of args, so args must not be changed or destroyed until
    // the call returns. The closing null is not counted: nine arguments make ten pointers and an
    // argc of 9.
    std::vector<char*> argv;
    for (std::string& arg : *args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int result = entry(static_cast<int>(args->size()), argv.data());

    const std::string errors = platform::joinPath(host.schematic().workDir, kEcoGeneratorErrors);
    if (result < 0) {
        shell::ShowFile(errors);
        shell::ShowMessage(shell::kStrEcoGeneratorFailed, shell::kMsgWarning);
    } else if (result > 0) {
        shell::ShowFile(errors);
        // Released before it is shown, so that leaving this function does not delete a file the
        // user is looking at. With results of 0 or below it stays registered as scratch.
        unshownEco.keep((*args)[3]);
        shell::ShowFile((*args)[3]);
        // Index 4 holds the "-d" argument only when a report was asked for; otherwise the "-e"
        // argument stands there.
        if (withReport) {
            shell::ShowFile((*args)[4].substr(2));
        }
    }
    return result;
}

DeltaNetEntry setDeltaNetEntry(DeltaNetEntry entry) {
    return std::exchange(deltaNetOverride(), entry);
}

int ExportLayoutAscii(WorkflowHost& host, const std::string& path, int sectionMask) {
    layout_client::BWRTClient& layout = host.layout();
    const std::string failed = shell::LoadAppString(shell::kStrNetlistExportFailed);
    if (!layout.connected) {
        ShowWarning(failed, kLayoutNotConnected);
        return 0;
    }
    int result = 0;
    std::string reason;
    try {
        Ptr<Dispatch> document = layout.application().getObject(bw::kAppActiveDocument);
        if (!document) {
            ShowWarning(failed, kNoLayoutDesign);
            return 0;
        }
        // The document's mode is saved before it is set to 2, and is put back on both the normal
        // and the failing path, so the user's document does not stay in the export's mode.
        automation::Variant mode = automation::getProperty(document, bw::kDocMode);
        automation::putProperty(document, bw::kDocMode, int32_t{2});
        try {
            result = automation::callMethod(
                         document, bw::kDocExportAscii, path, int32_t{sectionMask},
                         int32_t{host.outsideToolSettings().exportVersion}, int32_t{0})
                         .asLong();
        } catch (const automation::AutomationError&) {
            // The mode goes back whatever the export did, then the failure is reported.
            automation::putProperty(document, bw::kDocMode, mode);
            // Rethrown to the outer handler, which reports it and takes the reason from it.
            throw;
        }
        automation::putProperty(document, bw::kDocMode, mode);
    } catch (const automation::AutomationError& error) {
        layout.reportOleException(error);
        // The application's own words for what went wrong (the file and why it cannot be
        // written) go under message 131.
        reason = error.description();
        // Needed when the export succeeded but putting the mode back threw: result is then already
        // nonzero, and the call must still count as failed.
        result = 0;
    }
    // Also reached without an exception when the application itself returns 0; the reason is then
    // empty and the warning shows the message alone.
    if (result == 0) {
        ShowWarning(failed, reason);
    }
    return result;
}

}  // namespace qv::workflows
