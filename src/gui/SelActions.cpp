/*
 * Lays out the page in dialog units and ties its four controls to the model in both directions. A
 * click or a selection change goes from the widget to the model, while showModel carries the
 * model's state back to the widgets. For the lists, the selection is first read into the model's
 * list and then announced, because the announcement takes no arguments.
 */
#include "gui/SelActions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "app/SelActionsModel.h"
#include "gui/Bindings.h"
#include "gui/CommandGuard.h"

namespace qv::gui {

QListWidget* MakeSelectionListBox(QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Spares the view from measuring each line, which is right only while all lines have the same
    // height.
    list->setUniformItemSizes(true);
    return list;
}

SelActions::SelActions(app::SelActionsModel& model, QWidget* parent)
    : PropertyPage(parent), model_(model) {
    setObjectName(QStringLiteral("selectionActionsPage"));
    const DialogUnits& du = units();
    auto* passing = new QGroupBox(QStringLiteral("Selection Passing"), this);
    passing->setObjectName(QStringLiteral("selectionPassing"));
    du.place(passing, 5, 6, 266, 26);

    // The boxes are children of the page, not of the group box, so they are placed in page
    // coordinates; created after the frame, they are stacked above it.
    viewDrawToBoardwright_ = new QCheckBox(QStringLiteral("ViewDraw to Boardwright"), this);
    viewDrawToBoardwright_->setObjectName(QStringLiteral("viewDrawToBoardwright"));
    du.place(viewDrawToBoardwright_, 21, 16, 102, 10);
    boardwrightToViewDraw_ = new QCheckBox(QStringLiteral("Boardwright to ViewDraw"), this);
    boardwrightToViewDraw_->setObjectName(QStringLiteral("boardwrightToViewDraw"));
    du.place(boardwrightToViewDraw_, 152, 16, 102, 10);

    auto* viewDrawLabel = new QLabel(QStringLiteral("ViewDraw Selections:"), this);
    du.placeStatic(viewDrawLabel, 5, 37, 70, 8);
    viewDrawSelections_ = MakeSelectionListBox(this, "viewDrawSelections");
    du.place(viewDrawSelections_, 5, 50, 130, 79);
    auto* boardwrightLabel = new QLabel(QStringLiteral("Boardwright Selections:"), this);
    du.placeStatic(boardwrightLabel, 141, 37, 72, 8);
    boardwrightSelections_ = MakeSelectionListBox(this, "boardwrightSelections");
    // The left list ends at 5 + 130 = 135 and this one at 141 + 130 = 271, the same right edge as
    // the group box (5 + 266).
    du.place(boardwrightSelections_, 141, 50, 130, 79);

    // The two lists share a wider page half and half and take all of a taller one.
    follow(passing, kGrowX);
    follow(boardwrightToViewDraw_, {0.5, 0, 0, 0});
    // On a page 100 wider, this list widens by 50 while the right one moves by 50 and widens by
    // 50, so the gap between them stays the same.
    follow(viewDrawSelections_, {0, 0.5, 0, 1});
    follow(boardwrightLabel, {0.5, 0, 0, 0});
    follow(boardwrightSelections_, {0.5, 0.5, 0, 1});

    // Unlike toggled, clicked is not emitted by setChecked, so setting the box from code does not
    // reach the model.
    connect(viewDrawToBoardwright_, &QCheckBox::clicked, this,
            Guarded([this](bool checked) { model_.onViewDrawToBoardwright(checked); }));
    connect(boardwrightToViewDraw_, &QCheckBox::clicked, this,
            Guarded([this](bool checked) { model_.onBoardwrightToViewDraw(checked); }));
    connect(viewDrawSelections_, &QListWidget::itemSelectionChanged, this, Guarded([this] {
                readList(viewDrawSelections_, model_.viewDrawSelections);
                model_.onViewDrawSelectionChange();
            }));
    connect(boardwrightSelections_, &QListWidget::itemSelectionChanged, this, Guarded([this] {
                readList(boardwrightSelections_, model_.boardwrightSelections);
                model_.onBoardwrightSelectionChange();
            }));
}

void SelActions::activate() {
    // The model goes first, because showModel copies whatever it holds at that moment.
    model_.activate();
    showModel();
}

void SelActions::showModel() {
    showChecked(viewDrawToBoardwright_, model_.viewDrawToBoardwright);
    showChecked(boardwrightToViewDraw_, model_.boardwrightToViewDraw);
    showList(viewDrawSelections_, model_.viewDrawSelections);
    showList(boardwrightSelections_, model_.boardwrightSelections);
}

}  // namespace qv::gui
