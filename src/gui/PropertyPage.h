#pragma once
// What every page of the main sheet has: the template's size of 276 by 136 dialog units as
// its smallest (it grows with the sheet, its controls following by their anchors), an
// activation hook run each time its tab is shown, and a way to show its model again. A page
// counts as having a window from its first activation until it leaves the sheet, as a page
// whose window is made when it is first shown would.

#include <QWidget>

#include "gui/Anchors.h"
#include "gui/DialogUnits.h"

namespace qv::gui {

class PropertyPage : public QWidget {
  public:
    explicit PropertyPage(QWidget* parent = nullptr);

    // The tab was shown: the page's model is activated.
    void activateFromTab();
    // The page left the sheet.
    void removedFromSheet() { hasWindow_ = false; }
    bool hasWindow() const { return hasWindow_; }

    // Shows the model's state in the controls, without running any handler.
    virtual void showModel() = 0;

    // The template's size: the controls are placed by hand, so no layout says it.
    QSize sizeHint() const override { return minimumSize(); }

  protected:
    virtual void activate() = 0;
    const DialogUnits& units() const { return units_; }
    // `widget`, placed on its template rectangle, follows the page as it grows by `stretch`.
    void follow(QWidget* widget, Stretch stretch) { anchors_.add(widget, stretch); }
    void resizeEvent(QResizeEvent* event) override;

  private:
    DialogUnits units_;
    Anchors anchors_;
    bool hasWindow_ = false;
};

// The page size in dialog units.
inline constexpr int kPageWidth = 276;
inline constexpr int kPageHeight = 136;

}  // namespace qv::gui
