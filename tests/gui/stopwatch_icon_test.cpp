// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QPainter>

#include "runtime/widgets/stopwatch_icon.h"

namespace zorabo {
namespace {

// The window system takes the icon size by size: each must be the stopwatch drawn at that
// size, not a scaled copy of another and not an empty image.
TEST(StopwatchIcon, OffersEverySizeDrawnAtThatSize) {
    const QIcon icon = stopwatchIcon();
    QList<QSize> expected;
    for (const int size : kIconSizes) {
        expected.append(QSize(size, size));
    }
    ASSERT_EQ(icon.availableSizes(), expected);
    for (const int size : kIconSizes) {
        const QImage drawn = stopwatchImage(size);
        const QImage offered = icon.pixmap(size).toImage().convertToFormat(drawn.format());
        EXPECT_EQ(offered, drawn) << size;
        EXPECT_NE(drawn.pixel(size / 2, size / 2), 0U) << size;
    }
}

TEST(StopwatchIcon, PaintsCentredInAWiderRect) {
    QImage canvas(40, 24, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        stopwatchIcon().paint(&painter, canvas.rect());
    }
    EXPECT_EQ(canvas.copy(8, 0, 24, 24), stopwatchImage(24));
    EXPECT_EQ(canvas.pixel(0, 12), 0U);
    EXPECT_EQ(canvas.pixel(39, 12), 0U);
}

}  // namespace
}  // namespace zorabo
