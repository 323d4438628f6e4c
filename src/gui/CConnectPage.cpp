/*
 * Lays out the page's path boxes and buttons from template coordinates, gives them their shares of
 * extra width, and connects them to a page model the caller owns, which must outlive the page.
 * Typed text goes straight into the model, and each button calls one model handler through a
 * guard. In the other direction showModel copies texts, captions and enabling from the model into
 * the controls. When the page is activated the model is brought up to date first, then shown, then
 * asked which box gets the focus.
 */
#include "gui/CConnectPage.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ConnectPageModel.h"
#include "gui/Bindings.h"
#include "gui/CommandGuard.h"

namespace qv::gui {
namespace {

QGroupBox* groupBox(QWidget* page, const char* caption, const char* name) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), page);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Used for every button of the page, so none of them takes over Enter when it gets the focus.
QPushButton* button(QWidget* page, const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(caption), page);
    b->setObjectName(QString::fromLatin1(name));
    // Enter presses "Compare &Designs", the page's default button, wherever the focus is.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* pathEdit(QWidget* page, const char* name) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

// Creates and connects the controls but does not fill them: they show the model's values only once
// showModel runs, as it does from activate.
CConnectPage::CConnectPage(app::ConnectPageModel& model, QWidget* parent)
    : PropertyPage(parent), model_(model) {
    setObjectName(QStringLiteral("documentsPage"));
    const DialogUnits& du = units();
    // Group boxes first, so that the controls drawn over them stay on top.
    QGroupBox* groups[] = {
        groupBox(this, "Boardwright Design", "layoutGroup"),
        groupBox(this, "ViewDraw Schematic", "schematicGroup"),
        groupBox(this, "Forward / Backward configuration file", "configurationGroup")};
    du.place(groups[0], 5, 5, 266, 33);
    du.place(groups[1], 5, 43, 266, 33);
    du.place(groups[2], 5, 79, 266, 31);

    // The three rows share their columns: the box spans 11 to 154, Browse 160 to 209 and the last
    // button 215 to 264, inside a group that ends at 271. A change to one row's x values should be
    // made in all three.
    layoutEdit_ = pathEdit(this, "layoutPath");
    du.place(layoutEdit_, 11, 18, 143, 14);
    layoutBrowse_ = button(this, "Browse", "layoutBrowse");
    du.place(layoutBrowse_, 160, 18, 49, 14);
    layoutConnect_ = button(this, "Connect", "layoutConnect");
    du.place(layoutConnect_, 215, 18, 49, 14);

    schematicEdit_ = pathEdit(this, "schematicPath");
    du.place(schematicEdit_, 11, 55, 143, 14);
    schematicBrowse_ = button(this, "Browse", "schematicBrowse");
    du.place(schematicBrowse_, 160, 55, 49, 14);
    schematicConnect_ = button(this, "Connect", "schematicConnect");
    du.place(schematicConnect_, 215, 55, 49, 14);

    configurationEdit_ = pathEdit(this, "configurationPath");
    du.place(configurationEdit_, 11, 89, 143, 14);
    configurationBrowse_ = button(this, "Browse", "configurationBrowse");
    du.place(configurationBrowse_, 160, 89, 49, 14);
    configurationEditButton_ = button(this, "Edit...", "configurationEdit");
    du.place(configurationEditButton_, 215, 89, 49, 14);

    compare_ = button(this, "Compare &Designs", "compareDesigns");
    du.place(compare_, 7, 115, 80, 14);
    // The default mark is separate from the automatic one that button() switched off, so it still
    // holds for this button.
    compare_->setDefault(true);
    forward_ = button(this, "&Forward to PCB", "forwardToPcb");
    du.place(forward_, 98, 115, 80, 14);
    backward_ = button(this, "&Backward from PCB", "backwardFromPcb");
    du.place(backward_, 189, 115, 80, 14);

    // A wider page gives the path boxes the room: the groups widen, their buttons keep to the
    // right edge, and the three commands spread out.
    for (QGroupBox* group : groups) {
        // Stretches are given after placing, because Anchors takes a control's geometry at the
        // time it is added as its template place. None of the stretches used here has a vertical
        // share, so extra height moves nothing.
        follow(group, kGrowX);
    }
    for (QLineEdit* edit : {layoutEdit_, schematicEdit_, configurationEdit_}) {
        follow(edit, kGrowX);
    }
    for (QPushButton* b : {layoutBrowse_, layoutConnect_, schematicBrowse_, schematicConnect_,
                           configurationBrowse_, configurationEditButton_, backward_}) {
        follow(b, kMoveX);
    }
    // Half the extra width keeps the gaps between the commands equal. With 100 pixels extra,
    // Compare stays, Forward moves 50 and Backward 100, so both gaps grow by 50 and no button
    // changes its width.
    follow(forward_, {0.5, 0, 0, 0});

    // The boxes are the model's: what the user types is the page's text at once.
    connect(layoutEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.layout.text = local8(text); });
    connect(schematicEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.schematic.text = local8(text); });
    connect(configurationEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.configuration = local8(text); });

    // The caption of this button changes with the model but the handler does not, so the model
    // decides what a press means.
    connect(layoutConnect_, &QPushButton::clicked, this,
            Guarded([this] { model_.onLayoutConnect(); }));
    connect(schematicConnect_, &QPushButton::clicked, this,
            Guarded([this] { model_.onSchematicConnect(); }));
    // The three Browse buttons share one handler; the field tells the model which path is meant.
    connect(layoutBrowse_, &QPushButton::clicked, this,
            Guarded([this] { model_.onBrowse(app::DocumentField::Layout); }));
    connect(schematicBrowse_, &QPushButton::clicked, this,
            Guarded([this] { model_.onBrowse(app::DocumentField::Schematic); }));
    connect(configurationBrowse_, &QPushButton::clicked, this,
            Guarded([this] { model_.onBrowse(app::DocumentField::Configuration); }));
    connect(configurationEditButton_, &QPushButton::clicked, this,
            Guarded([this] { model_.onEditConfiguration(); }));
    connect(compare_, &QPushButton::clicked, this, Guarded([this] { model_.onCompare(); }));
    connect(forward_, &QPushButton::clicked, this, Guarded([this] { model_.onForward(); }));
    connect(backward_, &QPushButton::clicked, this, Guarded([this] { model_.onBackward(); }));
}

// The order matters: showModel and the choice of focus both read what the model's activate has
// just settled.
void CConnectPage::activate() {
    model_.activate();
    showModel();
    setInitialFocus();
}

void CConnectPage::setInitialFocus() {
    // The model picks the box; this only maps its answer to a control.
    switch (model_.focusField()) {
        case app::DocumentField::Layout:
            layoutEdit_->setFocus();
            break;
        case app::DocumentField::Schematic:
            schematicEdit_->setFocus();
            break;
        case app::DocumentField::Configuration:
            configurationEdit_->setFocus();
            break;
    }
}

void CConnectPage::showModel() {
    // Both document rows go through the same steps, so they cannot drift apart.
    auto showBox = [](const app::DocumentBox& box, QLineEdit* edit, QPushButton* browse,
                      QPushButton* connectButton) {
        showText(edit, box.text);
        showReadOnly(edit, box.readOnly);
        // The path box is made read-only, not disabled, and Browse has a flag of its own in the
        // model.
        browse->setEnabled(box.browseEnabled);
        connectButton->setText(qs(box.connectCaption));
    };
    showBox(model_.layout, layoutEdit_, layoutBrowse_, layoutConnect_);
    showBox(model_.schematic, schematicEdit_, schematicBrowse_, schematicConnect_);
    // The configuration row takes only its text from the model; its edit state and its two buttons
    // are left as they are.
    showText(configurationEdit_, model_.configuration);
    compare_->setEnabled(model_.compareEnabled);
    forward_->setEnabled(model_.forwardEnabled);
    backward_->setEnabled(model_.backwardEnabled);
}

}  // namespace qv::gui
