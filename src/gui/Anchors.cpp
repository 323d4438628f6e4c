#include "gui/Anchors.h"

#include <algorithm>
#include <cmath>

namespace qv::gui {
namespace {

int share(int extra, double part) {
    return static_cast<int>(std::lround(extra * part));
}

}  // namespace

void Anchors::add(QWidget* widget, Stretch stretch) {
    entries_.push_back({widget, widget->geometry(), stretch});
}

void Anchors::apply(QSize extra) const {
    const int dx = std::max(0, extra.width());
    const int dy = std::max(0, extra.height());
    for (const Entry& entry : entries_) {
        if (!entry.widget) {
            continue;
        }
        // Both edges are moved by their own share, so that controls side by side that split
        // the extra room between them still meet as in the template.
        const Stretch& s = entry.stretch;
        const int left = entry.place.left() + share(dx, s.moveX);
        const int right = entry.place.left() + entry.place.width() + share(dx, s.moveX + s.growX);
        const int top = entry.place.top() + share(dy, s.moveY);
        const int bottom = entry.place.top() + entry.place.height() + share(dy, s.moveY + s.growY);
        entry.widget->setGeometry(left, top, right - left, bottom - top);
    }
}

}  // namespace qv::gui
