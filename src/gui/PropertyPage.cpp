/*
 * Fixes a page's smallest size from its template and passes any growth beyond it to the anchors.
 */
#include "gui/PropertyPage.h"

#include <QResizeEvent>

#include "gui/CommandGuard.h"

namespace qv::gui {

PropertyPage::PropertyPage(QWidget* parent) : QWidget(parent), units_(DialogFont()) {
    setMinimumSize(units_.x(kPageWidth), units_.y(kPageHeight));
    resize(minimumSize());
}

void PropertyPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Measured from the minimum size, not from the previous one, so repeated resizes do not add
    // up.
    anchors_.apply(event->size() - minimumSize());
}

void PropertyPage::activateFromTab() {
    // Set before the handler runs, so that activate() already finds hasWindow() true.
    hasWindow_ = true;
    RunHandler([this] { activate(); });
}

}  // namespace qv::gui
