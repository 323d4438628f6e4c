#pragma once
// The three annotation commands and the library parts step, each taking the user's choices as
// data so that the options dialogs, the command-line runner and the tests drive the same code.
// Results are those the dialogs keep: 1 the run succeeded, 0 it failed (the user was told
// why, and steps already done stay done).

#include <string>

namespace qv::shell {
class ProgressIndicator;
}

namespace qv::workflows {

class WorkflowHost;

// Forward annotation: how the board is made.
enum DesignMode : int {
    kCreatePcb = 1,  // the whole ASCII design imported into the board
    kUpdatePcb = 2,  // an ECO against the board imported
};

// Backward annotation: where the ECO comes from.
enum EcoSource : int {
    kExistingEco = 1,        // the layout application's ECO file beside the board
    kNetlistComparison = 2,  // made by comparing the schematic's netlist with the board's
};

struct ForwardOptions {
    int designMode = kCreatePcb;
    bool passNetlist = true;  // parts, netlist and attributes
    bool passDesignRules = false;
    bool passLibraryParts = false;
    // The library parts step: the target library (folder followed by name) and the overwrite
    // rule (0 keep, 1 overwrite, 2 ask).
    std::string libraryName;
    int libraryPartOverwriteFlag = 0;
};

struct BackwardOptions {
    int ecoSource = kExistingEco;
    bool passNetlist = true;  // parts, netlist and attributes
    bool passDesignRules = false;
};

// The schematic, netlisted, into the layout application's active document. The layout client
// must be connected. Rows of `progress` are set as the steps run; its labels are the caller's.
int RunForwardAnnotation(WorkflowHost& host, const ForwardOptions& options,
                         shell::ProgressIndicator& progress);

// The board's changes back into the schematic, which is reloaded at the end.
int RunBackwardAnnotation(WorkflowHost& host, const BackwardOptions& options,
                          shell::ProgressIndicator& progress);

// The ECO file backward annotation uses: the board's name with ".eco" when that file exists,
// else one the user picks after agreeing to. 1 with `path` set, 0 when there is none.
int ChooseEcoFile(WorkflowHost& host, std::string& path);

// Shows how the schematic and the board differ: the ECO and the difference report opened, or
// "No differences found". The status line tells the progress. The caller checks the
// configuration file first. 1 when the comparison ran (differences or not), 0 when a step
// failed; `differences`, when given, is set true when it ran and found the designs differ.
int CompareDesigns(WorkflowHost& host, bool* differences = nullptr);

// The part types the forward netlister wrote to `partTypesFile` imported into the target
// library; a library that was empty before is announced to the layout application.
int LoadLibraryPartsStep(WorkflowHost& host, const std::string& partTypesFile,
                         const std::string& libraryName, int overwriteFlag);

}  // namespace qv::workflows
