#pragma once
// The "Process indicator" window the annotation workflows run behind: up to six rows, each a
// mark and a text, the window as tall as the rows the run names. A row shows the clock while its
// step runs and the check once it is done; the workflows set the rows, and each change is painted
// at once, since a workflow holds the event loop until it ends.

#include <QDialog>
#include <array>
#include <functional>

#include "gui/DialogUnits.h"
#include "shell/ProgressIndicator.h"

class QLabel;

namespace qv::gui {

class ProcessIndicatorDlg : public QDialog, public shell::ProgressIndicator {
  public:
    explicit ProcessIndicatorDlg(QWidget* parent = nullptr);
    ~ProcessIndicatorDlg() override;

    void setRowText(int row, const std::string& text) override;
    void setRowPicture(int row, int bitmap) override;

    // The mark a row shows: kBitmapStepRunning, kBitmapStepDone, or 0 for none.
    int rowMark(int row) const;
    QString rowText(int row) const;

    // Runs when the window is about to go, with the window still as the run left it.
    void setOnClose(std::function<void(QWidget*)> onClose) { onClose_ = std::move(onClose); }

  private:
    DialogUnits units_;
    std::array<QLabel*, shell::kProgressRows> pictures_{};
    std::array<QLabel*, shell::kProgressRows> texts_{};
    std::function<void(QWidget*)> onClose_;
    bool named_ = false;  // a step has been named: only named rows show
};

}  // namespace qv::gui
