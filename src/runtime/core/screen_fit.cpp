// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/core/screen_fit.h"

#include <algorithm>

namespace zorabo {

namespace {
// Moves a window onto the screen, each axis by itself; the screen's start is applied last, so it
// wins when the window is too large.
int fitAxis(int wanted, int size, int screenStart, int screenSize) {
    // With a screen of 800 from 0 and a size of 300, last is 500, and a wanted 600 becomes 500.
    const int last = screenStart + screenSize - size;
    return std::max(screenStart, std::min(wanted, last));
}
}  // namespace

Position fitOnScreen(Position wanted, int width, int height, ScreenRect screen) {
    return {fitAxis(wanted.left, width, screen.left, screen.width),
            fitAxis(wanted.top, height, screen.top, screen.height)};
}

}  // namespace zorabo
