// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/screen_units.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "runtime/core/screen_fit.h"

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
    return scaled(window.geometry().topLeft() - window.pos(), QPoint(), screen.scale);
}

// A framed window's frame, in the screen's own pixels: where it is, and putting it at
// `screenPixels` (which are `logical` in Qt's) where it is not there. Qt takes the frame's
// corner as the client area's less the frame's reach, each rounded to its own pixels: on a
// screen scaled below 1 that is a screen pixel off, while each of the two alone is exact
// there, every screen pixel having one of Qt's of its own. At 1 and above Qt's frame corner
// is taken as it is.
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
        const QPoint client = toLogicalPixels(screenPixels + frameReach(window, *screen), screens);
        if (client != window.geometry().topLeft()) {
            window.setGeometry(QRect(client, window.size()));
        }
    } else if (window.pos() != logical) {
        window.move(logical);
    }
}
}  // namespace

FormPlacement::FormPlacement(QWidget& window, QSize outer) : window_(window), outer_(outer) {}

void FormPlacement::moveTo(QPoint asked) {
    const std::vector<ScreenArea> screens = screenAreas();
    const QPoint wanted = toLogicalPixels(asked, screens);
    const QPoint placed = fittedOnTheScreens(wanted);
    window_.move(placed);
    placed_ = Placed{asked, placed == wanted ? asked : toScreenPixels(placed, screens), placed};
}

QPoint FormPlacement::fittedOnTheScreens(QPoint wanted) const {
    const bool framed = window_.frameGeometry() != window_.geometry();
    const QSize outer = framed ? window_.frameGeometry().size() : outer_;
    QRegion desktop;
    for (const QScreen* screen : QGuiApplication::screens()) {
        desktop += screen->availableGeometry();
    }
    if (QRegion(QRect(wanted, outer)).subtracted(desktop).isEmpty()) {
        return wanted;
    }
    // Not all of it on the screens: the nearest place where one screen shows all of it.
    std::optional<Position> nearest;
    long long nearestDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const Position fitted = fitOnScreen({wanted.x(), wanted.y()}, outer.width(), outer.height(),
                                            {area.x(), area.y(), area.width(), area.height()});
        const long long dx = fitted.left - wanted.x();
        const long long dy = fitted.top - wanted.y();
        const long long distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = fitted;
            nearestDistance = distance;
        }
    }
    return QPoint(nearest->left, nearest->top);
}

QPoint FormPlacement::position() const {
    // Under Wayland a program can neither place its window nor learn where it is: the
    // position it was given is the only one it knows.
    if (placed_ && QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        return placed_->asked;
    }
    // Where the window still is where it was put, the position it was given in screen
    // pixels, which a scaled screen cannot always hit exactly.
    if (placed_ && window_.pos() == placed_->logical) {
        return placed_->screenPixels;
    }
    return frameInScreenPixels(window_, screenAreas());
}

void FormPlacement::placeFrameAgain() {
    if (placed_) {
        placeFrame(window_, placed_->screenPixels, placed_->logical, screenAreas());
    }
}

}  // namespace zorabo
