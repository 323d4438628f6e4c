#pragma once
// Running the outside programs the annotation workflows are made of: the forward and backward
// netlisters, the ECO generator and the layout application's ASCII export.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Process.h"

namespace qv::workflows {

class WorkflowHost;

// Section masks of the ASCII export.
inline constexpr int kExportCompared = 0x805C0;  // the netlists that are compared
inline constexpr int kExportForDevezu = 0x180;   // parts and nets for the backward netlister
inline constexpr int kExportWithRules = 0x4180;  // the same with the design rules

// The report file the netlisters write in the project folder.
inline constexpr std::string_view kNetlisterReport = "PCB.ERR";
// The ECO generator's error file in the project folder.
inline constexpr std::string_view kEcoGeneratorErrors = "deltanet.err";

// Where an outside program is taken from: the folder of this program first, then the
// installation's helpers (platform/InstallLayout.h), then PATH. The name itself when none of
// the folders has it.
std::string findOutsideProgram(std::string_view name);
// Puts another folder in place of this program's own and the installation's for the search
// above (nullopt: back to those); returns the previous choice. Tests and tools that host the
// programs elsewhere use it.
std::optional<std::string> setOutsideProgramFolder(std::optional<std::string> folder);

// Starts the program of argv[0] (found as above) in `workDir` (empty: the current folder), waits
// for it without a time limit, and shows `reportFile` afterwards when one is given. A program
// that cannot be started at all comes back with `started` false and is not waited for.
platform::ProcessResult RunAndWait(std::vector<std::string> argv,
                                   const std::optional<std::string>& reportFile = std::nullopt,
                                   const std::string& workDir = {});

// Runs the forward netlister on the current schematic in its project folder; on success loads
// the cross reference and, when asked, shows the report. 1 success (exit code 0 or 1), else 0.
int RunForwardNetlister(WorkflowHost& host, bool showReportOnSuccess);
// Runs the backward netlister; its report is shown in every case. 1 success, else 0.
int RunBackwardNetlister(WorkflowHost& host);

// The ECO generator's argument list for a comparison of `firstNetlist` with the working ASCII
// file (`direction` 1: the working file is the old design, as forward annotation's update
// uses it; 0: backward annotation and comparison). The ECO file name is made (and an old file
// of that name deleted) here. Nullopt when no temporary ECO name is free.
std::optional<std::vector<std::string>> EcoGeneratorArguments(WorkflowHost& host,
                                                              const std::string& firstNetlist,
                                                              int direction, bool withReport,
                                                              bool temporaryEco);
// Runs the ECO generator: below 0 failed (message 130), 0 no difference, above 0 an ECO file
// was written (the error file, the ECO and the difference report are shown).
int GenerateEco(WorkflowHost& host, const std::string& firstNetlist, int direction, bool withReport,
                bool temporaryEco);

// The ECO generator's entry point, as the shared library exports it.
using DeltaNetEntry = short (*)(int argc, char** argv);
// Replaces the entry point the generator is called through (nullptr: the library's again);
// returns the previous replacement.
DeltaNetEntry setDeltaNetEntry(DeltaNetEntry entry);

// Exports the layout application's active design as ASCII to `path` with the sections of
// `sectionMask`. Nonzero on success; 0 with message 131 when there is no active design or the
// export failed.
int ExportLayoutAscii(WorkflowHost& host, const std::string& path, int sectionMask);

}  // namespace qv::workflows
