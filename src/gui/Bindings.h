#pragma once
// Small helpers that show a model's values in Qt controls and read the user's changes back,
// each without running the handlers the change would run if a person made it.

#include <QString>
#include <string>

class QAbstractButton;
class QLineEdit;
class QListWidget;

namespace qv::app {
class ListBoxModel;
}

namespace qv::gui {

// Texts are 8-bit in the core and in the local encoding on screen.
QString qs(const std::string& text);
std::string local8(const QString& text);

// The edit shows `text` with the caret at its end, so that a long path shows its file name
// (left alone when it does already, so that the caret stays put).
void showText(QLineEdit* edit, const std::string& text);
void showChecked(QAbstractButton* button, bool checked);
// A read-only edit is drawn on the window's colour, so that it plainly cannot be typed in.
void showReadOnly(QLineEdit* edit, bool readOnly);

// The list box shows the model's lines, selection and caret line; an empty line cannot be
// picked.
void showList(QListWidget* list, const app::ListBoxModel& model);
// The selection and caret line the user left in the list box, into the model.
void readList(const QListWidget* list, app::ListBoxModel& model);

}  // namespace qv::gui
