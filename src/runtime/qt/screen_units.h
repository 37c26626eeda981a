// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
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

// A framed window's frame, in the screen's own pixels: where it is, and putting it at
// `screenPixels` (which are `logical` in Qt's) where it is not there. Qt takes the frame's
// corner as the client area's less the frame's reach, each rounded to its own pixels: on a
// screen scaled below 1 that is a screen pixel off, while each of the two alone is exact
// there, every screen pixel having one of Qt's of its own. At 1 and above Qt's frame corner
// is taken as it is.
[[nodiscard]] QPoint frameInScreenPixels(const QWidget& window,
                                         const std::vector<ScreenArea>& screens);
void placeFrame(QWidget& window, QPoint screenPixels, QPoint logical,
                const std::vector<ScreenArea>& screens);

}  // namespace zorabo
