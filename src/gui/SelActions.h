#pragma once
// The "Selection Actions" page: the two switches of selection passing and the two tools'
// selections side by side. Every click goes to the page model.

#include "gui/PropertyPage.h"

class QCheckBox;
class QListWidget;

namespace qv::app {
class SelActionsModel;
}

namespace qv::gui {

class SelActions : public PropertyPage {
  public:
    SelActions(app::SelActionsModel& model, QWidget* parent = nullptr);

    void showModel() override;

  protected:
    void activate() override;

  private:
    app::SelActionsModel& model_;
    QCheckBox* viewDrawToBoardwright_;
    QCheckBox* boardwrightToViewDraw_;
    QListWidget* viewDrawSelections_;
    QListWidget* boardwrightSelections_;
};

// A list box of the cross-probing pages: sorted lines (the model sorts them), several lines
// selectable at once.
QListWidget* MakeSelectionListBox(QWidget* parent, const char* name);

}  // namespace qv::gui
