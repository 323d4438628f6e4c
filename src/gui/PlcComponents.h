#pragma once
// The "Component Placement" page: the layout application's placed or unplaced components
// beside their schematic instances, line by line and scrolled together, and keeping the
// instances selected in the schematic editor. Every click goes to the page model.

#include "gui/PropertyPage.h"

class QButtonGroup;
class QCheckBox;
class QListWidget;

namespace qv::app {
class PlcComponentsModel;
}

namespace qv::gui {

class PlcComponents : public PropertyPage {
  public:
    PlcComponents(app::PlcComponentsModel& model, QWidget* parent = nullptr);

    void showModel() override;

  protected:
    void activate() override;

  private:
    app::PlcComponentsModel& model_;
    QButtonGroup* shown_;
    QCheckBox* selectInSchematic_;
    QListWidget* viewDrawComponents_;
    QListWidget* boardwrightComponents_;
};

}  // namespace qv::gui
