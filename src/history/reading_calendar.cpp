// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/reading_calendar.h"

#include <QLocale>
#include <QPainter>

namespace zorabo {

// Paints the days up to today as a grid of weeks and marks those read. setDays stores both values
// and asks for a repaint; paintEvent then walks from firstShown to today and places each day
// through dayRect. Until a valid today is set, nothing is drawn.
ReadingCalendar::ReadingCalendar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ReadingCalendar::setDays(QDate today, QSet<QDate> read) {
    today_ = today;
    read_ = std::move(read);
    update();
}

QDate ReadingCalendar::firstShown() const {
    if (!today_.isValid()) {
        return {};
    }
    const int first = QLocale().firstDayOfWeek();
    // Days since the current week began; adding 7 keeps the remainder from going negative. For a
    // Wednesday (3) in weeks from Sunday (7), that is 6 - 3 = 3 days, so the first day shown lies
    // 3 + 35 = 38 days back.
    const int back = (today_.dayOfWeek() - first + 7) % 7;
    return today_.addDays(-back - 7 * (kWeeks - 1));
}

QSize ReadingCalendar::sizeHint() const {
    const int line = fontMetrics().height();
    return {line * 7 * 3, line * (kWeeks + 1) * 2};
}

QSize ReadingCalendar::minimumSizeHint() const {
    const int line = fontMetrics().height();
    return {line * 7 * 2, line * (kWeeks + 1) * 3 / 2};
}

QRectF ReadingCalendar::cell(int week, int weekday) const {
    // A row for the names of the days above the weeks.
    const double across = width() / 7.0;
    const double height = this->height() / static_cast<double>(kWeeks + 1);
    return {weekday * across, (week + 1) * height, across, height};
}

QRectF ReadingCalendar::dayRect(QDate day) const {
    const QDate first = firstShown();
    if (!first.isValid() || day < first || day > today_) {
        return {};
    }
    // Day 16 after the first falls in week 2, column 2. The cell shrinks by a pixel on each side,
    // which keeps neighbouring fills apart.
    const auto index = static_cast<int>(first.daysTo(day));
    return cell(index / 7, index % 7).adjusted(1, 1, -1, -1);
}

void ReadingCalendar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QDate first = firstShown();
    if (!first.isValid()) {
        return;
    }
    const QLocale locale;
    painter.setPen(palette().color(QPalette::WindowText));
    for (int weekday = 0; weekday < 7; ++weekday) {
        // Week -1 is the top row, as cell adds one to the week.
        const QRectF name(cell(-1, weekday));
        painter.drawText(name, Qt::AlignCenter,
                         locale.dayName(first.addDays(weekday).dayOfWeek(), QLocale::ShortFormat));
    }
    for (QDate day = first; day <= today_; day = day.addDays(1)) {
        const QRectF box = dayRect(day);
        const bool read = read_.contains(day);
        if (read) {
            painter.fillRect(box, palette().color(QPalette::Highlight));
        }
        painter.setPen(palette().color(read ? QPalette::HighlightedText : QPalette::WindowText));
        painter.drawText(box, Qt::AlignCenter, QString::number(day.day()));
        // The frame comes after the fill, which would otherwise cover it.
        if (day == today_) {
            painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
            painter.drawRect(box.adjusted(1, 1, -1, -1));
        }
    }
}

}  // namespace zorabo
