#pragma once
// How the controls of a window drawn from a template follow the window when the user makes it
// larger than the template: each control keeps its template place and takes a share of the
// extra width and height, moving with it, growing with it, or both. The template's size stays
// the window's minimum, so at that size every control is where the template put it.

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace qv::gui {

// The shares of the extra width (x) and height (y) by which a control moves and grows.
struct Stretch {
    double moveX = 0;
    double growX = 0;
    double moveY = 0;
    double growY = 0;
};

// The usual cases: a box that widens, a button at the right edge, a control at the bottom
// edge that widens, one at the bottom right corner, and a list that fills the window.
inline constexpr Stretch kGrowX{0, 1, 0, 0};
inline constexpr Stretch kMoveX{1, 0, 0, 0};
inline constexpr Stretch kGrowXMoveY{0, 1, 1, 0};
inline constexpr Stretch kMoveXY{1, 0, 1, 0};
inline constexpr Stretch kGrowXY{0, 1, 0, 1};

class Anchors {
  public:
    // `widget` follows the window by `stretch` from where it stands now (its template place).
    void add(QWidget* widget, Stretch stretch);
    // Places every control for a window `extra` pixels wider and taller than its template
    // (a negative extra counts as none).
    void apply(QSize extra) const;

  private:
    struct Entry {
        QPointer<QWidget> widget;
        QRect place;
        Stretch stretch;
    };
    std::vector<Entry> entries_;
};

}  // namespace qv::gui
