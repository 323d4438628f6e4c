#pragma once
// The two marks of the "Process indicator" rows, drawn rather than loaded: a clock face (cyan
// dial, black hands) for the step that is running, and a red check mark on the dialog's grey
// for a finished one. Their sizes are those of the original bitmaps, 14 by 14 and 12 by 13
// pixels, scaled by `scale` so that they keep their size beside the dialog font.

#include <QColor>
#include <QPixmap>

namespace qv::gui {

QPixmap ClockMark(double scale);
QPixmap CheckMark(double scale, const QColor& background);

}  // namespace qv::gui
