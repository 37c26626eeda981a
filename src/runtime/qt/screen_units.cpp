// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/screen_units.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace zorabo {

namespace {
// Converts window positions between a screen's own pixels and Qt's, and reads or places a window
// frame with those conversions. A conversion picks the screen holding the point, measured in the
// units the point comes in, and scales the distance from that screen's corner. Frames on a screen
// scaled below 1 go through the client area and the frame's reach instead of the frame's corner.
// Callers pass in the screen list, so one call works on one set of screens throughout.
QRect inScreenPixels(const ScreenArea& screen) {
    return QRect(screen.logical.topLeft(),
                 QSize(static_cast<int>(std::lround(screen.logical.width() * screen.scale)),
                       static_cast<int>(std::lround(screen.logical.height() * screen.scale))));
}

// The screen whose area holds the point, measured as `area` gives it.
template <typename Area>
const ScreenArea* holding(QPoint point, const std::vector<ScreenArea>& screens, Area area) {
    const auto found = std::find_if(screens.begin(), screens.end(),
                                    [&](const ScreenArea& s) { return area(s).contains(point); });
    if (found != screens.end()) {
        // The result points into the caller's vector, so it holds only while that list is
        // unchanged.
        return &*found;
    }
    // Null comes back only for an empty list; both conversions then return the point unscaled.
    return screens.empty() ? nullptr : &screens.front();
}

QPoint scaled(QPoint point, QPoint origin, double factor) {
    // Only the offset is scaled: (110, 50) from origin (100, 0) at 1.5 has offset (10, 50), which
    // becomes (15, 75), giving (115, 75).
    const QPoint offset = point - origin;
    return origin + QPoint(static_cast<int>(std::lround(offset.x() * factor)),
                           static_cast<int>(std::lround(offset.y() * factor)));
}
}  // namespace

std::vector<ScreenArea> screenAreas() {
    std::vector<ScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back({screen->geometry(), screen->devicePixelRatio()});
    }
    return areas;
}

QPoint toLogicalPixels(QPoint screenPixels, const std::vector<ScreenArea>& screens) {
    const ScreenArea* screen = holding(screenPixels, screens, inScreenPixels);
    return screen == nullptr ? screenPixels
                             : scaled(screenPixels, screen->logical.topLeft(), 1.0 / screen->scale);
}

QPoint toScreenPixels(QPoint logical, const std::vector<ScreenArea>& screens) {
    const ScreenArea* screen =
        holding(logical, screens, [](const ScreenArea& s) { return s.logical; });
    return screen == nullptr ? logical : scaled(logical, screen->logical.topLeft(), screen->scale);
}

namespace {
// The screen below scale 1 that the window is on, if it is on one.
const ScreenArea* belowOne(const QWidget& window, const std::vector<ScreenArea>& screens) {
    const ScreenArea* screen =
        holding(window.pos(), screens, [](const ScreenArea& s) { return s.logical; });
    return screen != nullptr && screen->scale < 1 ? screen : nullptr;
}

// How far the frame reaches beyond the client area, in the screen's pixels.
QPoint frameReach(const QWidget& window, const ScreenArea& screen) {
    // The reach is a distance, not a position, so it is scaled from a zero origin.
    return scaled(window.geometry().topLeft() - window.pos(), QPoint(), screen.scale);
}
}  // namespace

QPoint frameInScreenPixels(const QWidget& window, const std::vector<ScreenArea>& screens) {
    const ScreenArea* screen = belowOne(window, screens);
    if (screen == nullptr) {
        return toScreenPixels(window.pos(), screens);
    }
    // With the screen's corner at 0 and scale 0.75, client 51 and reach 37 give 38 - 28 = 10,
    // while converting frame corner 14 directly would give 11.
    return toScreenPixels(window.geometry().topLeft(), screens) - frameReach(window, *screen);
}

void placeFrame(QWidget& window, QPoint screenPixels, QPoint logical,
                const std::vector<ScreenArea>& screens) {
    if (const ScreenArea* screen = belowOne(window, screens)) {
        // The reverse of frameInScreenPixels: adding the reach turns the wanted frame corner into
        // the client corner, which setGeometry takes.
        const QPoint client = toLogicalPixels(screenPixels + frameReach(window, *screen), screens);
        if (client != window.geometry().topLeft()) {
            window.setGeometry(QRect(client, window.size()));
        }
    } else if (window.pos() != logical) {
        window.move(logical);
    }
}

}  // namespace zorabo
