// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

namespace zorabo {

// A screen as Qt places windows on it: its area in device-independent pixels and how many
// of the screen's own pixels each of them covers. The screen's corner is the same in both.
struct ScreenArea {
    QRect logical;
    double scale = 1.0;
};

// The screens of the running application, the primary one first.
[[nodiscard]] std::vector<ScreenArea> screenAreas();

// Positions saved for the reader are in the screen's own pixels, the same at any scale; Qt
// places windows in device-independent pixels. A point on no screen is taken on the first.
[[nodiscard]] QPoint toLogicalPixels(QPoint screenPixels, const std::vector<ScreenArea>& screens);
[[nodiscard]] QPoint toScreenPixels(QPoint logical, const std::vector<ScreenArea>& screens);

}  // namespace zorabo
