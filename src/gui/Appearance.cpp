#include "gui/Appearance.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace qv::gui {
namespace {

// A sans serif with the proportions of the classic dialog font (it is metric-compatible with
// Arial); where it is missing the desktop's sans serif stands in.
constexpr const char* kDialogFamily = "Liberation Sans";
constexpr int kDialogPointSize = 9;

// The caption on the frame's top line rather than above it, so that the controls placed below
// a caption by the templates sit inside the frame with room to spare.
constexpr const char* kGroupBoxStyle =
    "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
    " left: 0.5em; padding: 0 0.2em; }";

}  // namespace

void SetUpAppearance(QApplication& application) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QString::fromLatin1(kDialogFamily), kDialogPointSize);
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    application.setStyleSheet(QString::fromLatin1(kGroupBoxStyle));
}

}  // namespace qv::gui
