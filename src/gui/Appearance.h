#pragma once
// How every window of the program looks: one style on every desktop (and under the offscreen
// platform), the dialog font the templates were measured for as nearly as free fonts allow,
// and group boxes whose caption sits on their frame.

class QApplication;

namespace qv::gui {

void SetUpAppearance(QApplication& application);

}  // namespace qv::gui
