#pragma once
// The "Library" page: the import mode for library parts that exist already, the target
// library picked from the layout application's library list, and "Ne&w Library". Every click
// goes to the page model.

#include "gui/PropertyPage.h"

class QButtonGroup;
class QComboBox;
class QPushButton;

namespace qv::app {
class LibraryPageModel;
}

namespace qv::gui {

class LibraryProp : public PropertyPage {
  public:
    LibraryProp(app::LibraryPageModel& model, QWidget* parent = nullptr);

    void showModel() override;

  protected:
    void activate() override;

  private:
    app::LibraryPageModel& model_;
    QButtonGroup* modes_;
    QComboBox* libraries_;
    QPushButton* newLibrary_;
};

}  // namespace qv::gui
