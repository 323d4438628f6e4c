/*
 * Lays out two component lists side by side and ties them to one page model. A selection made in a
 * list goes through readList with the matching model list, then to the model's handler; showModel
 * passes the same model lists back through showList. Activation runs the model first and showModel
 * second, so the controls show the state the model ends up in.
 */
#include "gui/PlcComponents.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>

#include "app/PlcComponentsModel.h"
#include "gui/Bindings.h"
#include "gui/CommandGuard.h"
#include "gui/SelActions.h"

namespace qv::gui {

PlcComponents::PlcComponents(app::PlcComponentsModel& model, QWidget* parent)
    : PropertyPage(parent), model_(model) {
    setObjectName(QStringLiteral("componentPlacementPage"));
    const DialogUnits& du = units();
    auto* frame = new QGroupBox(QStringLiteral("Show Components"), this);
    frame->setObjectName(QStringLiteral("showComponents"));
    du.place(frame, 5, 7, 266, 26);

    // The ids are the values of the setting the buttons stand for.
    shown_ = new QButtonGroup(this);
    auto* placed = new QRadioButton(QStringLiteral("Placed"), this);
    placed->setObjectName(QStringLiteral("placed"));
    du.place(placed, 13, 17, 38, 10);
    shown_->addButton(placed, 1);
    auto* unplaced = new QRadioButton(QStringLiteral("Unplaced"), this);
    unplaced->setObjectName(QStringLiteral("unplaced"));
    du.place(unplaced, 65, 17, 47, 10);
    shown_->addButton(unplaced, 2);
    selectInSchematic_ = new QCheckBox(QStringLiteral("Select in Schematic"), this);
    selectInSchematic_->setObjectName(QStringLiteral("selectInSchematic"));
    du.place(selectInSchematic_, 165, 17, 79, 10);

    auto* viewDrawLabel = new QLabel(QStringLiteral("ViewDraw Components:"), this);
    du.placeStatic(viewDrawLabel, 5, 38, 76, 8);
    viewDrawComponents_ = MakeSelectionListBox(this, "viewDrawComponents");
    du.place(viewDrawComponents_, 5, 51, 127, 78);
    auto* boardwrightLabel = new QLabel(QStringLiteral("Boardwright Components:"), this);
    du.placeStatic(boardwrightLabel, 144, 38, 78, 8);
    boardwrightComponents_ = MakeSelectionListBox(this, "boardwrightComponents");
    // The right list spans 144 to 271, ending level with the frame above (5 + 266), and leaves 12
    // units after the left list, which ends at 132.
    du.place(boardwrightComponents_, 144, 51, 127, 78);

    // The two lists share a wider page half and half and take all of a taller one.
    follow(frame, kGrowX);
    follow(selectInSchematic_, kMoveX);
    // If the page gains 40 pixels in width, the left list grows by 20, while the right one moves
    // by 20 and grows by 20, so the gap between them stays the same.
    follow(viewDrawComponents_, {0, 0.5, 0, 1});
    follow(boardwrightLabel, {0.5, 0, 0, 0});
    follow(boardwrightComponents_, {0.5, 0.5, 0, 1});

    // The lists stand line by line: they scroll together.
    QScrollBar* left = viewDrawComponents_->verticalScrollBar();
    QScrollBar* right = boardwrightComponents_->verticalScrollBar();
    // The crossed connections don't loop, because setValue emits nothing for an unchanged value:
    // left goes to 5, right follows to 5, and the call back to left ends there.
    connect(left, &QScrollBar::valueChanged, right, &QScrollBar::setValue);
    connect(right, &QScrollBar::valueChanged, left, &QScrollBar::setValue);

    connect(shown_, &QButtonGroup::idClicked, this,
            Guarded([this](int value) { model_.onShowPlaced(value); }));
    // clicked, unlike toggled, isn't emitted when code sets the check state, so showing the model
    // doesn't trigger the handler.
    connect(selectInSchematic_, &QCheckBox::clicked, this,
            Guarded([this](bool checked) { model_.onSelectInSchematic(checked); }));
    // readList must come before the handler, which takes no arguments and is told only that the
    // selection changed. Qt emits this signal for selection changes made by code as well as by the
    // user.
    connect(viewDrawComponents_, &QListWidget::itemSelectionChanged, this, Guarded([this] {
                readList(viewDrawComponents_, model_.viewDrawComponents);
                model_.onViewDrawSelectionChange();
            }));
    connect(boardwrightComponents_, &QListWidget::itemSelectionChanged, this, Guarded([this] {
                readList(boardwrightComponents_, model_.boardwrightComponents);
                model_.onBoardwrightSelectionChange();
            }));
}

void PlcComponents::activate() {
    model_.activate();
    showModel();
}

void PlcComponents::showModel() {
    // Only ids 1 and 2 have a button; for another value the lookup gives null and the radio
    // buttons keep their state.
    if (QAbstractButton* radio = shown_->button(model_.shown)) {
        showChecked(radio, true);
    }
    showChecked(selectInSchematic_, model_.selectInSchematic);
    showList(viewDrawComponents_, model_.viewDrawComponents);
    showList(boardwrightComponents_, model_.boardwrightComponents);
}

}  // namespace qv::gui
