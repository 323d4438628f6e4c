/*
 * Paints the two row marks with QPainter, in coordinates that match their pixel size at a scale of
 * 1. The painter itself is scaled, so the shapes are drawn sharp at the larger size rather than
 * stretched from a small picture.
 */
#include "gui/ProgressMarks.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace qv::gui {
namespace {

QPixmap canvas(double width, double height, double scale) {
    // Rounded to the nearest pixel: a width of 14 at a scale of 1.25 is 17.5 and gives 18. The new
    // pixmap's content is undefined, so the callers fill it before they paint.
    QPixmap pixmap(static_cast<int>(std::lround(width * scale)),
                   static_cast<int>(std::lround(height * scale)));
    return pixmap;
}

}  // namespace

QPixmap ClockMark(double scale) {
    QPixmap pixmap = canvas(14, 14, scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    // The dial: a cyan face in a black rim, with the four quarter ticks.
    p.setPen(QPen(Qt::black, 1.0));
    p.setBrush(QColor(0, 255, 255));
    // Inset by half the pen's width, so that the rim ends exactly at the edges, 0 and 14, and is
    // not cut off.
    p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    const QPointF centre(7, 7);
    for (int quarter = 0; quarter < 4; ++quarter) {
        double angle = quarter * M_PI / 2;
        // The angle runs clockwise from twelve, and y grows downwards, hence the minus. Quarter 1
        // gives a tick from (12, 7) to (13, 7), at three o'clock.
        p.drawLine(centre + QPointF(5.0 * std::sin(angle), -5.0 * std::cos(angle)),
                   centre + QPointF(6.0 * std::sin(angle), -6.0 * std::cos(angle)));
    }
    // The hands: ten past ten, as clocks are shown.
    p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(-3.0, -1.8));  // hour
    p.drawLine(centre, centre + QPointF(3.2, -4.2));   // minute
    return pixmap;
}

QPixmap CheckMark(double scale, const QColor& background) {
    QPixmap pixmap = canvas(12, 13, scale);
    pixmap.fill(background);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    QPainterPath tick;
    tick.moveTo(1.5, 7.0);
    tick.lineTo(4.5, 10.5);
    tick.lineTo(10.5, 1.5);
    p.setPen(QPen(QColor(255, 0, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return pixmap;
}

}  // namespace qv::gui
