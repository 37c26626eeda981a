// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/stopwatch_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorabo {

namespace {
const QColor kDarkGrey(64, 64, 64);
const QColor kGrey(128, 128, 128);
const QColor kLightGrey(192, 192, 192);
const QColor kCyan(0, 255, 255);
const QColor kRed(255, 0, 0);

// A point at `radius` from the centre, `hour` o'clock on the dial.
QPointF onDial(QPointF centre, double radius, double hour) {
    const double angle = hour / 12.0 * 2.0 * std::numbers::pi;
    return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

void drawCase(QPainter& painter, QPointF centre, double radius, double unit) {
    painter.setPen(QPen(kDarkGrey, unit * 0.9));
    painter.setBrush(kGrey);
    // The crown on top and the button beside it, under the case.
    painter.drawRoundedRect(QRectF(centre.x() - unit * 3, unit * 1.5, unit * 6, unit * 4), unit,
                            unit);
    painter.save();
    painter.translate(onDial(centre, radius + unit, 1.5));
    painter.rotate(45);
    painter.drawRoundedRect(QRectF(-unit * 2, -unit * 2, unit * 4, unit * 4), unit, unit);
    painter.restore();
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(kLightGrey, unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(centre.x() - radius * 0.86, centre.y() - radius * 0.86, radius * 1.72,
                           radius * 1.72),
                    100 * 16, 70 * 16);
}

void drawDial(QPainter& painter, QPointF centre, double radius, double unit) {
    painter.setPen(QPen(Qt::black, unit * 0.6));
    painter.setBrush(kCyan);
    painter.drawEllipse(centre, radius, radius);
    for (int hour = 0; hour < 12; ++hour) {
        const bool quarter = hour % 3 == 0;
        painter.setPen(QPen(Qt::black, unit * (quarter ? 1.4 : 0.9), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(onDial(centre, radius * (quarter ? 0.62 : 0.74), hour),
                         onDial(centre, radius * 0.92, hour));
    }
}

void drawHand(QPainter& painter, QPointF centre, double radius, double unit) {
    painter.setPen(QPen(kRed, unit * 1.3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(onDial(centre, radius * 0.18, 8), onDial(centre, radius * 0.8, 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(centre, unit * 1.3, unit * 1.3);
}
}  // namespace

QImage stopwatchImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a grid of 32 units, the size of the classic icon.
    const double unit = size / 32.0;
    const QPointF centre(size / 2.0, unit * 18.5);
    const double caseRadius = unit * 12.5;
    drawCase(painter, centre, caseRadius, unit);
    drawDial(painter, centre, caseRadius * 0.8, unit);
    drawHand(painter, centre, caseRadius * 0.8, unit);
    return image;
}

namespace {
// Draws the icon when a size of it is asked for, instead of keeping a pixmap of every size
// for as long as the program runs: the window system takes the sizes once, when the window
// is created.
class StopwatchIconEngine final : public QIconEngine {
  public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/,
               QIcon::State /*state*/) override {
        const int size = std::min(rect.width(), rect.height());
        const QPoint corner(rect.x() + (rect.width() - size) / 2,
                            rect.y() + (rect.height() - size) / 2);
        painter->drawImage(corner, stopwatchImage(size));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return QPixmap::fromImage(stopwatchImage(std::min(size.width(), size.height())));
    }

    [[nodiscard]] QList<QSize> availableSizes(QIcon::Mode /*mode*/,
                                              QIcon::State /*state*/) override {
        QList<QSize> sizes;
        for (const int size : kIconSizes) {
            sizes.append(QSize(size, size));
        }
        return sizes;
    }

    [[nodiscard]] QIconEngine* clone() const override { return new StopwatchIconEngine; }

    [[nodiscard]] QString key() const override { return QStringLiteral("zorabo-stopwatch"); }
};
}  // namespace

QIcon stopwatchIcon() {
    return QIcon(new StopwatchIconEngine);
}

}  // namespace zorabo
