// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QRectF>
#include <QSet>
#include <QWidget>

namespace zorabo {

// The last six weeks as a calendar, a week a row from the locale's first day of the week:
// each day read filled in the palette's highlight, today framed. Drawn with the painter; a
// screen reader finds it as a chart with the name and description set on it.
class ReadingCalendar : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWeeks = 6;

    explicit ReadingCalendar(QWidget* parent = nullptr);

    void setDays(QDate today, QSet<QDate> read);
    [[nodiscard]] QDate firstShown() const;
    // Where a day is drawn; empty for a day not shown.
    [[nodiscard]] QRectF dayRect(QDate day) const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    [[nodiscard]] QRectF cell(int week, int weekday) const;

    QDate today_;
    QSet<QDate> read_;
};

}  // namespace zorabo
