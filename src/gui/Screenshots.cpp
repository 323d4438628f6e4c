#include "gui/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qv::gui {

ScreenshotTaker::ScreenshotTaker(QString folder) : folder_(std::move(folder)) {}

bool ScreenshotTaker::prepare() {
    return QDir().mkpath(folder_);
}

QString ScreenshotTaker::take(QWidget* window, const QString& name) {
    if (!window->isVisible()) {
        window->show();
    }
    // Let layouts and pending repaints settle before the window is drawn.
    QCoreApplication::processEvents();
    const QString full = prefix_ + name;
    int use = ++uses_[full];
    QString file = use == 1 ? full : QStringLiteral("%1-%2").arg(full).arg(use);
    QString path = QDir(folder_).absoluteFilePath(file + QStringLiteral(".png"));
    if (!window->grab().save(path, "PNG")) {
        return {};
    }
    taken_ << path;
    return path;
}

QString FileNameOf(const QString& title) {
    QString name;
    for (QChar c : title.toLower()) {
        if (c.isLetterOrNumber()) {
            name += c;
        } else if (!name.isEmpty() && !name.endsWith(QLatin1Char('-'))) {
            name += QLatin1Char('-');
        }
    }
    while (name.endsWith(QLatin1Char('-'))) {
        name.chop(1);
    }
    return name;
}

}  // namespace qv::gui
