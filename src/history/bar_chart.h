// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace zorabo {

// Bars drawn with the painter in the palette's colours, one or two a place (a second series
// beside the first, each named in a legend), each place labelled below, the largest value
// written at the top of its scale. A screen reader finds it as a chart with the name and
// description set on it; the numbers themselves go in a table beside it.
class BarChart : public QWidget {
    Q_OBJECT

  public:
    struct Bar {
        QString label;
        double value = 0;
        std::optional<double> second;
    };

    explicit BarChart(QWidget* parent = nullptr);

    // The legend's names of the two series; no second name: one series.
    void setSeriesNames(const QString& first, const QString& second = {});
    void setBars(std::vector<Bar> bars);
    // The text of a value on the scale (the largest one): a number by default.
    void setScaleUnit(const QString& unit);

    // Where a bar is drawn at the widget's present size; empty for a value of 0 or none.
    [[nodiscard]] QRectF barRect(int index, int series = 0) const;
    [[nodiscard]] QColor seriesColour(int series) const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    [[nodiscard]] QRectF plotArea() const;
    [[nodiscard]] double largest() const;
    [[nodiscard]] int seriesCount() const { return secondName_.isEmpty() ? 1 : 2; }

    std::vector<Bar> bars_;
    QString firstName_;
    QString secondName_;
    QString unit_;
};

}  // namespace zorabo
