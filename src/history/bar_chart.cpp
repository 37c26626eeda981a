// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/bar_chart.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zorabo {

namespace {

// A rounded maximum of the scale: 1, 2, 2.5 or 5 times a power of ten, not below the largest
// bar.
double scaleTop(double largest) {
    // A largest value of 0, as with no bars at all, gets a scale of 1: the logarithm below needs a
    // value above 0, and barRect divides by this result.
    if (largest <= 0) {
        return 1;
    }
    // The power of ten at or below the value. A largest bar of 37 gives 10, the steps try 10, 20,
    // 25 and 50, and 50 is returned; 0.3 gives 0.1 and ends at 0.5.
    const double power = std::pow(10.0, std::floor(std::log10(largest)));
    for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (step * power >= largest) {
            return step * power;
        }
    }
    return 10 * power;
}

}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BarChart::setSeriesNames(const QString& first, const QString& second) {
    firstName_ = first;
    secondName_ = second;
    update();
}

void BarChart::setBars(std::vector<Bar> bars) {
    bars_ = std::move(bars);
    update();
}

void BarChart::setScaleUnit(const QString& unit) {
    unit_ = unit;
    update();
}

QSize BarChart::sizeHint() const {
    const int line = fontMetrics().height();
    return {line * 24, line * 10};
}

QSize BarChart::minimumSizeHint() const {
    const int line = fontMetrics().height();
    return {line * 10, line * 6};
}

QColor BarChart::seriesColour(int series) const {
    return series == 0 ? palette().color(QPalette::Highlight)
                       : palette().color(QPalette::WindowText);
}

// Returns the rounded top of the scale, not the largest bar itself. Both series share it, so two
// bars side by side compare directly; a missing second value counts as 0.
double BarChart::largest() const {
    double top = 0;
    for (const Bar& bar : bars_) {
        top = std::max({top, bar.value, bar.second.value_or(0)});
    }
    return scaleTop(top);
}

QRectF BarChart::plotArea() const {
    const int line = fontMetrics().height();
    // The scale's text and the legend above, the labels below.
    return QRectF(rect()).adjusted(line / 2.0, line * 1.5, -line / 2.0, -line * 1.5);
}

// Splits the plot into equal places and centres the bars in theirs. In a plot 300 wide with 3
// places and 2 series, a place is 100, the gap 16.7 and a bar 41.7, so the second bar of place 1
// starts 100 + 8.3 + 41.7 = 150 from the left edge.
QRectF BarChart::barRect(int index, int series) const {
    if (index < 0 || index >= static_cast<int>(bars_.size()) || series >= seriesCount()) {
        return {};
    }
    const Bar& bar = bars_[static_cast<std::size_t>(index)];
    const double value = series == 0 ? bar.value : bar.second.value_or(0);
    if (value <= 0) {
        return {};
    }
    const QRectF area = plotArea();
    const double place = area.width() / static_cast<double>(bars_.size());
    const double gap = std::max(1.0, place / 6);
    const double width = (place - gap) / seriesCount();
    const double height = area.height() * value / largest();
    const double left = area.left() + place * index + gap / 2 + width * series;
    return {left, area.bottom() - height, width, height};
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area = plotArea();
    const QColor text = palette().color(QPalette::WindowText);
    const int line = fontMetrics().height();

    painter.setPen(text);
    const QString top =
        QLocale().toString(largest()) + (unit_.isEmpty() ? QString() : u' ' + unit_);
    painter.drawText(QRectF(area.left(), 0, area.width() / 2, line * 1.5),
                     Qt::AlignLeft | Qt::AlignVCenter, top);
    // The legend, at the top right: a square of each series' colour and its name.
    double right = area.right();
    // Laid out from the right edge leftwards, so the last series goes first and the names still
    // read in series order.
    for (int series = seriesCount() - 1; series >= 0; --series) {
        const QString& name = series == 0 ? firstName_ : secondName_;
        if (name.isEmpty()) {
            continue;
        }
        const double width = fontMetrics().horizontalAdvance(name);
        right -= width;
        painter.setPen(text);
        painter.drawText(QRectF(right, 0, width, line * 1.5), Qt::AlignVCenter, name);
        right -= line * 0.9;
        painter.fillRect(QRectF(right, line * 0.4, line * 0.7, line * 0.7), seriesColour(series));
        right -= line * 0.6;
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topLeft(), area.topRight());

    const int count = static_cast<int>(bars_.size());
    for (int i = 0; i < count; ++i) {
        for (int series = 0; series < seriesCount(); ++series) {
            const QRectF bar = barRect(i, series);
            // Besides a value of 0, this skips bars whose width has shrunk to nothing because the
            // gap of at least one pixel fills the place.
            if (!bar.isEmpty()) {
                painter.fillRect(bar, seriesColour(series));
            }
        }
    }
    // The labels below, as many as fit side by side.
    if (count == 0) {
        // Leaves before the division by the count below.
        return;
    }
    const double place = area.width() / count;
    int widest = 1;
    for (const Bar& bar : bars_) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(bar.label) + line / 2);
    }
    // With a widest label of 50 and a place of 20, 50 / 20 rounds up to 3 and one label in three
    // is drawn.
    const int every = std::max(1, static_cast<int>(std::ceil(widest / place)));
    painter.setPen(text);
    // Counts back from the end, so the last bar keeps its label whatever the step is.
    for (int i = count - 1; i >= 0; i -= every) {
        const QRectF label(area.left() + place * (i + 0.5) - widest / 2.0, area.bottom(), widest,
                           line * 1.5);
        painter.drawText(label, Qt::AlignCenter, bars_[static_cast<std::size_t>(i)].label);
    }
}

}  // namespace zorabo
