#include "gui/PropertyPage.h"

namespace qv::gui {

PropertyPage::PropertyPage(QWidget* parent) : QWidget(parent), units_(DialogFont()) {
    setFixedSize(units_.x(kPageWidth), units_.y(kPageHeight));
}

void PropertyPage::activateFromTab() {
    hasWindow_ = true;
    activate();
}

}  // namespace qv::gui
