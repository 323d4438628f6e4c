#pragma once
// The options dialogs of forward and backward annotation. Each shows its model's controls and
// forwards every click to it; OK runs the model's OK, and the dialog closes only when that says
// so (forward annotation stays open when the layout application cannot be connected).

#include <QDialog>

#include "gui/DialogUnits.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace qv::app {
class ForwardDialogModel;
class BackwardDialogModel;
}  // namespace qv::app

namespace qv::gui {

class CForwardAnnotationDlg : public QDialog {
  public:
    CForwardAnnotationDlg(app::ForwardDialogModel& model, QWidget* parent = nullptr);

    void showModel();
    // What OK does; true when the dialog closed.
    bool onOk();

  private:
    void onCheckBox();

    app::ForwardDialogModel& model_;
    DialogUnits units_;
    QRadioButton* createPcb_;
    QRadioButton* updatePcb_;
    QCheckBox* passNetlist_;
    QCheckBox* passDesignRules_;
    QCheckBox* passLibraryParts_;
    QPushButton* ok_;
};

class CBackwardAnnotationDlg : public QDialog {
  public:
    CBackwardAnnotationDlg(app::BackwardDialogModel& model, QWidget* parent = nullptr);

    void showModel();
    bool onOk();

  private:
    void onCheckBox();

    app::BackwardDialogModel& model_;
    DialogUnits units_;
    QRadioButton* useExistingEco_;
    QRadioButton* netlistComparison_;
    QCheckBox* passNetlist_;
    QCheckBox* passDesignRules_;
    QPushButton* ok_;
};

}  // namespace qv::gui
