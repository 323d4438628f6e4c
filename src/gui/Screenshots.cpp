/*
 * Draws windows into numbered PNG files and records a caption for each one written. A picture goes
 * from the widget's own rendering through the title bar to save(), which applies the current
 * step's prefix and caption; whole-screen pictures skip the title bar. Call prepare() first, since
 * writing does not create the folder, and setStep() before the pictures it should name.
 */
#include "gui/Screenshots.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace qv::gui {

// Absolute from the start: connecting to the tools changes the current folder.
ScreenshotTaker::ScreenshotTaker(QString folder) : folder_(QDir(folder).absolutePath()) {}

bool ScreenshotTaker::prepare() {
    // mkpath() also makes missing parent folders, and succeeds when the folder is already there.
    return QDir().mkpath(folder_);
}

QString ScreenshotTaker::take(QWidget* window, const QString& name, const QString& what) {
    if (!window->isVisible()) {
        // A hidden window is shown for its picture and stays shown afterwards.
        window->show();
    }
    // Let layouts and pending repaints settle before the window is drawn.
    QCoreApplication::processEvents();
    QString caption = what.isEmpty() ? DescribeWindow(window) : what;
    if (what.isEmpty() && name == QLatin1String("process-indicator")) {
        // The desktop hands the progress window over as it closes.
        caption += QStringLiteral(" at the end of the run");
    }
    return save(WithTitleBar(window->grab(), window->windowTitle(), window->palette()), name,
                caption);
}

QPixmap WithTitleBar(const QPixmap& content, const QString& title, const QPalette& palette) {
    const qreal ratio = content.devicePixelRatio();
    // Sizes are worked out in logical units and multiplied by the ratio for the pixmap. Content of
    // 800 by 600 pixels at a ratio of 2 is 400 by 300; with a bar of 30 the picture is 402 by 331,
    // or 804 by 662 pixels.
    const QSize size = content.size() / ratio;
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 12;
    constexpr int kBorder = 1;
    QPixmap picture(QSize(size.width() + 2 * kBorder, size.height() + bar + kBorder) * ratio);
    // Must come before the painter is made, so that it draws in the same logical units.
    picture.setDevicePixelRatio(ratio);
    // A plain dark bar with white text, as most desktops draw the active window's.
    const QColor barColour(0x3b, 0x44, 0x52);
    picture.fill(barColour);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
    const QRect text(kBorder + 10, kBorder, size.width() - 20, bar - kBorder);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title, Qt::ElideRight, text.width()));
    // Leaves one unit of the bar's colour at the left, right and bottom as a frame.
    painter.drawPixmap(kBorder, bar, content);
    return picture;
}

QString ScreenshotTaker::takeScreen(const QString& name, const QString& what) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // An empty path, as for a failed write, and nothing is added to taken().
        return {};
    }
    QCoreApplication::processEvents();
    return save(screen->grabWindow(0), name, what);
}

void ScreenshotTaker::setStep(const QString& prefix, const QString& step) {
    prefix_ = prefix;
    step_ = step;
}

QString ScreenshotTaker::save(const QPixmap& picture, const QString& name, const QString& what) {
    const QString full = prefix_ + name;
    // Counted per prefix and name together, so a new prefix starts afresh: the first use of "open"
    // gives "open", the second "open-2". A failed write uses up its number as well.
    int use = ++uses_[full];
    QString file = use == 1 ? full : QStringLiteral("%1-%2").arg(full).arg(use);
    QString path = QDir(folder_).absoluteFilePath(file + QStringLiteral(".png"));
    if (!picture.save(path, "PNG")) {
        std::fprintf(stderr, "quorvane: cannot write the picture %s\n",
                     path.toLocal8Bit().constData());
        return {};
    }
    taken_.push_back({path, step_.isEmpty() ? what : step_ + QStringLiteral(": ") + what});
    return path;
}

QString DescribeWindow(QWidget* window) {
    const QString title = window->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        // The first line, cut at a word so that the caption stays on one line.
        QString text = box->text().section(QLatin1Char('\n'), 0, 0).simplified();
        constexpr int kLongest = 90;
        if (text.size() > kLongest) {
            // Looks back from position 90 for a space: with spaces at 85 and 93, the first 85
            // characters are kept before the dots.
            text = text.left(text.lastIndexOf(QLatin1Char(' '), kLongest)) + QStringLiteral("...");
        }
        QString kind = QStringLiteral("the message");
        switch (box->icon()) {
            case QMessageBox::Warning:
                kind = QStringLiteral("the warning");
                break;
            case QMessageBox::Critical:
                kind = QStringLiteral("the error");
                break;
            case QMessageBox::Question:
                kind = QStringLiteral("the question");
                break;
            default:
                break;
        }
        // Both values go in with a single arg() call, so that a "%1" or "%2" inside the message's
        // own text is not replaced.
        return QStringLiteral("%1 \"%2\"").arg(kind, text);
    }
    if (qobject_cast<QFileDialog*>(window)) {
        return QStringLiteral("the file prompt \"%1\"").arg(title);
    }
    return QStringLiteral("the \"%1\" window").arg(title);
}

// Each run of other characters becomes one hyphen, with none at either end: "Save As... (2)" gives
// "save-as-2". A title without letters or digits gives an empty name.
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
