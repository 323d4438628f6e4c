#include "gui/PropertyPage.h"

#include "gui/CommandGuard.h"

namespace qv::gui {

PropertyPage::PropertyPage(QWidget* parent) : QWidget(parent), units_(DialogFont()) {
    setFixedSize(units_.x(kPageWidth), units_.y(kPageHeight));
}

void PropertyPage::activateFromTab() {
    hasWindow_ = true;
    RunHandler([this] { activate(); });
}

}  // namespace qv::gui
