#include "gui/DialogUnits.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace qv::gui {
namespace {

// The average width is taken over the letters, as the window system that drew the templates
// measured it, rather than from the font's own (often generous) average.
constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetricsF metrics(font);
    charWidth_ = metrics.horizontalAdvance(QString::fromLatin1(kLetters)) / 52.0;
    charHeight_ = static_cast<int>(std::ceil(metrics.height()));
}

int DialogUnits::x(int units) const {
    return static_cast<int>(std::lround(units * charWidth_ / 4.0));
}

int DialogUnits::y(int units) const {
    return static_cast<int>(std::lround(units * charHeight_ / 8.0));
}

QRect DialogUnits::rect(int left, int top, int width, int height) const {
    // Both edges are converted, so that neighbouring controls meet as in the template.
    int l = x(left);
    int t = y(top);
    return QRect(l, t, x(left + width) - l, y(top + height) - t);
}

void DialogUnits::place(QWidget* widget, int left, int top, int width, int height) const {
    widget->setGeometry(rect(left, top, width, height));
}

void DialogUnits::placeStatic(QWidget* label, int left, int top, int width, int height) const {
    QRect r = rect(left, top, width, height);
    r.setWidth(std::max(r.width(), label->sizeHint().width()));
    label->setGeometry(r);
}

QFont DialogFont() {
    return QApplication::font();
}

}  // namespace qv::gui
