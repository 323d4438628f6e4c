#pragma once
// Pictures of the program's windows, taken by the program itself (also under the offscreen
// platform, where there is no screen to photograph): each window is drawn into a PNG file of
// its own in one folder, under a title bar of our drawing that carries the window's title
// (there is no window manager to draw one there).

#include <QString>
#include <map>
#include <vector>

class QPalette;
class QPixmap;
class QWidget;

namespace qv::gui {

// A picture taken, and what it shows in words ("after Forward to PCB: the layout
// application's window, the board made").
struct Picture {
    QString path;
    QString caption;
};

class ScreenshotTaker {
  public:
    explicit ScreenshotTaker(QString folder);

    // Makes the folder; false when it cannot be made.
    bool prepare();
    // Draws `window` into PREFIXNAME.png (-2, -3 and so on added when the name was used before);
    // returns the file's path, or an empty text when it could not be written. `what` says what
    // the picture shows; when empty, the window's kind and title say it (DescribeWindow).
    QString take(QWidget* window, const QString& name, const QString& what = {});
    // The whole screen, the windows where they stand, as NAME.png; only where there is a real
    // screen (not on the offscreen platform).
    QString takeScreen(const QString& name, const QString& what);
    const std::vector<Picture>& taken() const { return taken_; }
    // From now on `prefix` goes before every name, to tell the steps of a walk apart, and
    // `step` ("Forward to PCB") before every caption. Both empty: the state at start.
    void setStep(const QString& prefix, const QString& step);

  private:
    QString save(const QPixmap& picture, const QString& name, const QString& what);

    QString folder_;
    QString prefix_;
    QString step_;
    std::vector<Picture> taken_;
    std::map<QString, int> uses_;
};

// What a window shows, from its kind and title: "the warning \"...\"" for a message box,
// "the file prompt \"New Library\"", "the \"Forward Annotation\" window".
QString DescribeWindow(QWidget* window);

// `content` framed, under a bar with `title`, in the colours of `palette`.
QPixmap WithTitleBar(const QPixmap& content, const QString& title, const QPalette& palette);

// "Selection Actions" -> "selection-actions".
QString FileNameOf(const QString& title);

}  // namespace qv::gui
