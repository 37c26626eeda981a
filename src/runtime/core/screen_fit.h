// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// The position nearest to (left, top) at which a window of the given outer size lies
// wholly on the screen; a window larger than the screen keeps its top-left corner on it.
struct Position {
    int left = 0, top = 0;
    friend bool operator==(const Position&, const Position&) = default;
};
[[nodiscard]] Position fitOnScreen(Position wanted, int width, int height, ScreenRect screen);

}  // namespace zorabo
