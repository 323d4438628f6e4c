#pragma once
// The "Documents" page: the layout design, the schematic and the forward/backward
// configuration file, the two Connect buttons, Browse and "Edit...", and the three annotation
// commands. Every click goes to the page model.

#include "gui/PropertyPage.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qv::app {
class ConnectPageModel;
}

namespace qv::gui {

class CConnectPage : public PropertyPage {
  public:
    CConnectPage(app::ConnectPageModel& model, QWidget* parent = nullptr);

    void showModel() override;
    // The focus to the first path box that can be edited.
    void setInitialFocus();

  protected:
    void activate() override;

  private:
    app::ConnectPageModel& model_;
    QLineEdit* layoutEdit_;
    QPushButton* layoutBrowse_;
    QPushButton* layoutConnect_;
    QLineEdit* schematicEdit_;
    QPushButton* schematicBrowse_;
    QPushButton* schematicConnect_;
    QLineEdit* configurationEdit_;
    QPushButton* configurationBrowse_;
    QPushButton* configurationEditButton_;
    QPushButton* compare_;
    QPushButton* forward_;
    QPushButton* backward_;
};

}  // namespace qv::gui
