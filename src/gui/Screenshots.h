#pragma once
// Pictures of the program's windows, taken by the program itself (also under the offscreen
// platform, where there is no screen to photograph): each window is drawn into a PNG file of
// its own in one folder.

#include <QString>
#include <QStringList>
#include <map>

class QPixmap;
class QWidget;

namespace qv::gui {

class ScreenshotTaker {
  public:
    explicit ScreenshotTaker(QString folder);

    // Makes the folder; false when it cannot be made.
    bool prepare();
    // Draws `window` into PREFIXNAME.png (-2, -3 and so on added when the name was used before);
    // returns the file's path, or an empty text when it could not be written.
    QString take(QWidget* window, const QString& name);
    // The whole screen, the windows where they stand, as NAME.png; only where there is a real
    // screen (not on the offscreen platform).
    QString takeScreen(const QString& name);
    const QStringList& taken() const { return taken_; }
    // Put before every name from now on, to tell the steps of a walk apart.
    void setPrefix(const QString& prefix) { prefix_ = prefix; }

  private:
    QString save(const QPixmap& picture, const QString& name);

    QString folder_;
    QString prefix_;
    QStringList taken_;
    std::map<QString, int> uses_;
};

// "Selection Actions" -> "selection-actions".
QString FileNameOf(const QString& title);

}  // namespace qv::gui
