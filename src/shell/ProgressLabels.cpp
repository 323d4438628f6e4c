/*
 * Builds the row texts of a run from its options, filling rows from the top without gaps and
 * leaving the rest as empty strings.
 */
#include "shell/ProgressLabels.h"

namespace qv::shell {

ProgressLabels ForwardProgressLabels(const ForwardLabelOptions& options) {
    ProgressLabels rows;
    rows[0] = "ViewDraw Forward Annotation";
    int r = 1;
    if (options.passLibraryParts) {
        rows[1] = "Loading Library Parts to Boardwright";
        r = 2;
    }
    if (options.passNetlist) {
        if (options.designMode == 1) {
            rows[r] = "Loading ASCII file to Boardwright";
        } else if (options.designMode == 2) {
            rows[r] = "Producing Boardwright ASCII file";
            rows[r + 1] = "Producing ECO file by comparision ASCII files";
            rows[r + 2] = "Loading ECO file to Boardwright";
            // With the library row present r is 2, so this text lands in row 5, the last of the
            // six; one more step after it would write past the array.
            if (options.passDesignRules) {
                rows[r + 3] = "Loading Design Rules ASCII file to Boardwright";
            }
        }
    }
    return rows;
}

ProgressLabels BackwardProgressLabels(const BackwardLabelOptions& options) {
    ProgressLabels rows;
    int r = 0;
    if (options.passNetlist && options.ecoSource == 2) {
        rows[0] = "Producing original ASCII files from ViewDraw";
        rows[1] = "Producing Boardwright ASCII file for DELTANET";
        rows[2] = "Producing ECO file by comparision ASCII files";
        r = 3;
    }
    // When no comparison is made r is still 0 and these two texts take rows 0 and 1; after the
    // three comparison rows they take 3 and 4.
    rows[r] = "Producing Boardwright ASCII file for DEVEZU";
    rows[r + 1] = "ViewDraw Backward Annotation";
    return rows;
}

}  // namespace qv::shell
