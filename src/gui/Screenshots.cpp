#include "gui/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace qv::gui {

// Absolute from the start: connecting to the tools changes the current folder.
ScreenshotTaker::ScreenshotTaker(QString folder) : folder_(QDir(folder).absolutePath()) {}

bool ScreenshotTaker::prepare() {
    return QDir().mkpath(folder_);
}

QString ScreenshotTaker::take(QWidget* window, const QString& name) {
    if (!window->isVisible()) {
        window->show();
    }
    // Let layouts and pending repaints settle before the window is drawn.
    QCoreApplication::processEvents();
    return save(window->grab(), name);
}

QString ScreenshotTaker::takeScreen(const QString& name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return {};
    }
    QCoreApplication::processEvents();
    return save(screen->grabWindow(0), name);
}

QString ScreenshotTaker::save(const QPixmap& picture, const QString& name) {
    const QString full = prefix_ + name;
    int use = ++uses_[full];
    QString file = use == 1 ? full : QStringLiteral("%1-%2").arg(full).arg(use);
    QString path = QDir(folder_).absoluteFilePath(file + QStringLiteral(".png"));
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "quorvane: cannot write the picture %s\n",
                     path.toLocal8Bit().constData());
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
