#pragma once
// The row texts of the "Process indicator" dialog for the annotation workflows. Which rows
// exist depends on the options the user chose; a row without text stays empty.

#include <array>
#include <string>

namespace qv::shell {

inline constexpr int kProgressRows = 6;

// Bitmaps that mark a row: a finished step and the running one.
inline constexpr int kBitmapStepDone = 144;
inline constexpr int kBitmapStepRunning = 145;

using ProgressLabels = std::array<std::string, kProgressRows>;

struct ForwardLabelOptions {
    bool passLibraryParts = false;
    bool passNetlist = false;  // parts, netlist and attributes
    int designMode = 1;        // 1 create the board, 2 update it by an ECO
    bool passDesignRules = false;
};

struct BackwardLabelOptions {
    bool passNetlist = false;  // parts, netlist and attributes
    int ecoSource = 1;         // 1 existing ECO file, 2 ECO made by netlist comparison
};

ProgressLabels ForwardProgressLabels(const ForwardLabelOptions& options);
ProgressLabels BackwardProgressLabels(const BackwardLabelOptions& options);

}  // namespace qv::shell
