#pragma once
// The program's own window for reading a file (a report, a log, the manual) where no editor
// can be started: the file read-only, a plain text in a fixed-pitch font, a Markdown file
// rendered with its pictures; titled with the file; closed by its Close button, Escape or
// Ctrl+W.

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace qv::gui {

class TextWindow : public QWidget {
  public:
    explicit TextWindow(QWidget* parent = nullptr);

    // Shows the file's text as it is now; false when it cannot be read (the window is left
    // as it was).
    bool load(const QString& path);
    const QString& path() const { return path_; }
    QTextBrowser* browser() const { return browser_; }

  private:
    QTextBrowser* browser_;
    QString path_;
};

}  // namespace qv::gui
