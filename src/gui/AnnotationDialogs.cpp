/*
 * Builds the two fixed-size annotation dialogs from template coordinates in dialog units and ties
 * their controls to a model the caller owns, which must outlive the dialog. A radio button only
 * stores its choice; a check box also makes the model work out the enabling again, after which
 * showModel copies the model back into the controls. OK goes through a guard to the model's ok(),
 * and the dialog is accepted only when that returns true.
 */
#include "gui/AnnotationDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/AnnotationDialogs.h"
#include "gui/Bindings.h"
#include "gui/CQuorvaneDlg.h"
#include "gui/CommandGuard.h"

namespace qv::gui {
namespace {

// The dialog is the parent, so it deletes the control, and x and y count from the dialog's corner
// even for controls drawn inside a group box. T needs a constructor taking a caption and a parent.
template <class T>
T* control(QDialog* dialog, const DialogUnits& du, const char* caption, const char* name, int x,
           int y, int w, int h) {
    auto* made = new T(QString::fromLatin1(caption), dialog);
    made->setObjectName(QString::fromLatin1(name));
    du.place(made, x, y, w, h);
    return made;
}

// OK, Cancel and "&Help" along the bottom; OK is the default button.
QPushButton* addButtons(QDialog* dialog, const DialogUnits& du, int y, const int x[3]) {
    auto* ok = control<QPushButton>(dialog, du, "OK", "ok", x[0], y, 38, 14);
    ok->setDefault(true);
    auto* cancel = control<QPushButton>(dialog, du, "Cancel", "cancel", x[1], y, 38, 14);
    auto* help = control<QPushButton>(dialog, du, "&Help", "help", x[2], y, 38, 14);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, dialog, [] { ShowHelp(); });
    // OK is returned unconnected because each dialog attaches its own onOk, while Cancel and Help
    // act alike in both.
    return ok;
}

// Width and height are in dialog units. The size is fixed, so the controls need no stretching
// rules.
void setUp(QDialog* dialog, const char* name, const char* caption, const DialogUnits& du, int width,
           int height) {
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(QString::fromLatin1(caption));
    dialog->setFixedSize(du.x(width), du.y(height));
}

}  // namespace

CForwardAnnotationDlg::CForwardAnnotationDlg(app::ForwardDialogModel& model, QWidget* parent)
    : QDialog(parent), model_(model), units_(DialogFont()) {
    const DialogUnits& du = units_;
    setUp(this, "forwardAnnotation", "Forward Annotation", du, 139, 111);
    // The group box first, so that the controls drawn over it stay on top.
    auto* group = new QGroupBox(QStringLiteral("Data to pass to PCB"), this);
    group->setObjectName(QStringLiteral("dataToPass"));
    du.place(group, 13, 23, 112, 58);
    createPcb_ = control<QRadioButton>(this, du, "Create PCB", "createPcb", 11, 7, 54, 10);
    updatePcb_ = control<QRadioButton>(this, du, "Update PCB", "updatePcb", 75, 7, 57, 10);
    // A button group is exclusive by default, which showModel relies on to clear the other radio
    // button.
    auto* mode = new QButtonGroup(this);
    mode->addButton(createPcb_);
    mode->addButton(updatePcb_);
    passNetlist_ =
        control<QCheckBox>(this, du, "Parts, Netlist, Attributes", "passNetlist", 27, 36, 91, 10);
    passDesignRules_ =
        control<QCheckBox>(this, du, "Design Rules", "passDesignRules", 27, 49, 58, 10);
    passLibraryParts_ =
        control<QCheckBox>(this, du, "Library Parts", "passLibraryParts", 27, 63, 55, 10);
    // Left edges of OK, Cancel and Help. Each button is 38 wide, so Help ends at 94 + 38 = 132,
    // which leaves the same margin of 7 on the right of the 139 wide dialog as on the left.
    const int buttons[3] = {7, 50, 94};
    ok_ = addButtons(this, du, 90, buttons);

    // The clicked signal comes from a press, not from setChecked, so showModel can set the buttons
    // without writing to the model.
    connect(createPcb_, &QRadioButton::clicked, this, [this] { model_.createPcb = true; });
    connect(updatePcb_, &QRadioButton::clicked, this, [this] { model_.createPcb = false; });
    for (QCheckBox* box : {passNetlist_, passDesignRules_, passLibraryParts_}) {
        connect(box, &QCheckBox::clicked, this, &CForwardAnnotationDlg::onCheckBox);
    }
    // OK runs the annotation; a failure that ends it leaves the dialog open, to be cancelled.
    connect(ok_, &QPushButton::clicked, this, Guarded([this] { onOk(); }));
    // Last, because it touches every control created above.
    showModel();
}

void CForwardAnnotationDlg::showModel() {
    // Only the chosen button is set, with true: the exclusive group then clears the other. Setting
    // the checked button to false would have no effect, since an exclusive group keeps one
    // checked.
    showChecked(model_.createPcb ? createPcb_ : updatePcb_, true);
    updatePcb_->setEnabled(model_.updatePcbEnabled);
    showChecked(passNetlist_, model_.passNetlist);
    // Checked and enabled are shown independently, so a greyed box still shows the value the model
    // holds.
    showChecked(passDesignRules_, model_.passDesignRules);
    passDesignRules_->setEnabled(model_.designRulesEnabled);
    showChecked(passLibraryParts_, model_.passLibraryParts);
    ok_->setEnabled(model_.okEnabled);
}

// One slot serves the three boxes, so it reads them all instead of asking which was clicked. The
// model must have the new values before updateEnabling, and showModel must come after it to show
// the outcome.
void CForwardAnnotationDlg::onCheckBox() {
    model_.passNetlist = passNetlist_->isChecked();
    model_.passDesignRules = passDesignRules_->isChecked();
    model_.passLibraryParts = passLibraryParts_->isChecked();
    model_.updateEnabling();
    showModel();
}

bool CForwardAnnotationDlg::onOk() {
    if (!model_.ok()) {
        return false;
    }
    // Reached only after the model agreed; otherwise the dialog stays open with the choices as
    // they were.
    accept();
    return true;
}

CBackwardAnnotationDlg::CBackwardAnnotationDlg(app::BackwardDialogModel& model, QWidget* parent)
    : QDialog(parent), model_(model), units_(DialogFont()) {
    const DialogUnits& du = units_;
    setUp(this, "backwardAnnotation", "Backward Annotation", du, 164, 119);
    auto* preference = new QGroupBox(QStringLiteral("ECO preference"), this);
    preference->setObjectName(QStringLiteral("ecoPreference"));
    du.place(preference, 7, 7, 150, 32);
    auto* data = new QGroupBox(QStringLiteral("Data to pass to Schematic"), this);
    data->setObjectName(QStringLiteral("dataToPass"));
    du.place(data, 7, 44, 150, 47);
    useExistingEco_ =
        control<QRadioButton>(this, du, "Use existing ECO file", "useExistingEco", 12, 16, 140, 10);
    netlistComparison_ = control<QRadioButton>(this, du, "Create ECO file using Netlist comparison",
                                               "netlistComparison", 12, 27, 140, 10);
    auto* source = new QButtonGroup(this);
    source->addButton(useExistingEco_);
    source->addButton(netlistComparison_);
    passNetlist_ =
        control<QCheckBox>(this, du, "Parts, Netlist, Attributes", "passNetlist", 27, 59, 89, 10);
    passDesignRules_ =
        control<QCheckBox>(this, du, "Design Rules", "passDesignRules", 27, 73, 89, 10);
    // The same sum as in the forward dialog: 119 + 38 = 157, again 7 short of the width of 164.
    const int buttons[3] = {7, 63, 119};
    ok_ = addButtons(this, du, 96, buttons);

    connect(useExistingEco_, &QRadioButton::clicked, this,
            [this] { model_.useExistingEco = true; });
    connect(netlistComparison_, &QRadioButton::clicked, this,
            [this] { model_.useExistingEco = false; });
    for (QCheckBox* box : {passNetlist_, passDesignRules_}) {
        connect(box, &QCheckBox::clicked, this, &CBackwardAnnotationDlg::onCheckBox);
    }
    connect(ok_, &QPushButton::clicked, this, Guarded([this] { onOk(); }));
    showModel();
}

void CBackwardAnnotationDlg::showModel() {
    // As in the forward dialog, checking one radio button clears the other through the group.
    showChecked(model_.useExistingEco ? useExistingEco_ : netlistComparison_, true);
    netlistComparison_->setEnabled(model_.netlistComparisonEnabled);
    showChecked(passNetlist_, model_.passNetlist);
    showChecked(passDesignRules_, model_.passDesignRules);
    passDesignRules_->setEnabled(model_.designRulesEnabled);
    ok_->setEnabled(model_.okEnabled);
}

// Stores both boxes first, then has the enabling worked out from them, then shows it; a new check
// box must be added here as well as in showModel.
void CBackwardAnnotationDlg::onCheckBox() {
    model_.passNetlist = passNetlist_->isChecked();
    model_.passDesignRules = passDesignRules_->isChecked();
    model_.updateEnabling();
    showModel();
}

bool CBackwardAnnotationDlg::onOk() {
    if (!model_.ok()) {
        return false;
    }
    accept();
    return true;
}

}  // namespace qv::gui
