#pragma once
// Dialog units: the measure the window templates are drawn in. A horizontal unit is a quarter
// of the dialog font's average character width and a vertical unit an eighth of its height, so
// that a dialog keeps its proportions whatever font it is shown in.

#include <QFont>
#include <QRect>

class QWidget;

namespace qv::gui {

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);

    int x(int units) const;
    int y(int units) const;
    // A template rectangle (x, y, width, height in dialog units) in pixels.
    QRect rect(int x, int y, int width, int height) const;
    // Places `widget` on a template rectangle of its parent.
    void place(QWidget* widget, int x, int y, int width, int height) const;
    // Places a static text on its template rectangle, made wider when the font needs more
    // room for the text than the template gave it (the templates were drawn for a narrower
    // font; nothing stands to the right of a label).
    void placeStatic(QWidget* label, int x, int y, int width, int height) const;

    double averageCharWidth() const { return charWidth_; }
    int charHeight() const { return charHeight_; }

  private:
    double charWidth_;
    int charHeight_;
};

// The font every dialog, page and message of the program is shown in.
QFont DialogFont();

}  // namespace qv::gui
