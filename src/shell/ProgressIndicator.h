#pragma once
// The "Process indicator" window the annotation workflows run behind: six rows, each a text and
// a mark (the clock of the running step, the check of a finished one, or none). The desktop
// makes one for each run; the workflows only set rows.

#include <string>

#include "shell/ProgressLabels.h"

namespace qv::shell {

class ProgressIndicator {
  public:
    virtual ~ProgressIndicator() = default;
    // Row 0..kProgressRows-1.
    virtual void setRowText(int row, const std::string& text) = 0;
    // kBitmapStepRunning or kBitmapStepDone.
    virtual void setRowPicture(int row, int bitmap) = 0;
};

// Shows the labels, one per row (empty rows stay empty).
void FillProgressLabels(ProgressIndicator& indicator, const ProgressLabels& labels);

// An indicator that shows nothing, for runs without a window.
class NoProgressIndicator : public ProgressIndicator {
  public:
    void setRowText(int, const std::string&) override {}
    void setRowPicture(int, int) override {}
};

}  // namespace qv::shell
