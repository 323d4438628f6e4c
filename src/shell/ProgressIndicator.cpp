/*
 * Copies the labels into an indicator from the top row down, making no call for an empty label.
 */
#include "shell/ProgressIndicator.h"

namespace qv::shell {

void FillProgressLabels(ProgressIndicator& indicator, const ProgressLabels& labels) {
    for (int row = 0; row < kProgressRows; ++row) {
        if (!labels[row].empty()) {
            indicator.setRowText(row, labels[row]);
        }
    }
}

}  // namespace qv::shell
