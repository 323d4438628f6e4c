#pragma once
// Pictures of the program's windows, taken by the program itself (also under the offscreen
// platform, where there is no screen to photograph): each window is drawn into a PNG file of
// its own in one folder.

#include <QString>
#include <QStringList>
#include <map>

class QWidget;

namespace qv::gui {

class ScreenshotTaker {
  public:
    explicit ScreenshotTaker(QString folder);

    // Makes the folder; false when it cannot be made.
    bool prepare();
    // Draws `window` into NAME.png (NAME-2.png and so on when the name was used before);
    // returns the file's path, or an empty text when it could not be written.
    QString take(QWidget* window, const QString& name);
    const QStringList& taken() const { return taken_; }

  private:
    QString folder_;
    QStringList taken_;
    std::map<QString, int> uses_;
};

// "Selection Actions" -> "selection-actions".
QString FileNameOf(const QString& title);

}  // namespace qv::gui
