// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "runtime/qt/screen_units.h"

namespace zorabo {
namespace {

// A plain screen on the left and, right of it, one scaled to twice the size: 2560 x 1440
// pixels of its own, 1280 x 720 as Qt places windows on it.
const std::vector<ScreenArea> kScreens{
    {QRect(0, 0, 1920, 1080), 1.0},
    {QRect(1920, 0, 1280, 720), 2.0},
};

TEST(ScreenUnits, PositionsAreScaledFromTheCornerOfTheScreenTheyLieOn) {
    const struct {
        QPoint screenPixels;
        QPoint logical;
    } cases[] = {
        {{377, 221}, {377, 221}},     // on the plain screen
        {{1920, 0}, {1920, 0}},       // the scaled screen's corner
        {{2120, 100}, {2020, 50}},    // on the scaled screen
        {{4470, 1430}, {3195, 715}},  // near its far corner
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toLogicalPixels(c.screenPixels, kScreens), c.logical) << c.screenPixels.x();
        EXPECT_EQ(toScreenPixels(c.logical, kScreens), c.screenPixels) << c.logical.x();
    }
}

TEST(ScreenUnits, APointOnNoScreenIsTakenOnTheFirst) {
    const std::vector<ScreenArea> scaled{{QRect(0, 0, 640, 512), 2.0}};
    EXPECT_EQ(toLogicalPixels(QPoint(-40, 3000), scaled), QPoint(-20, 1500));
    EXPECT_EQ(toScreenPixels(QPoint(-20, 1500), scaled), QPoint(-40, 3000));
    EXPECT_EQ(toLogicalPixels(QPoint(5, 5), {}), QPoint(5, 5));
}

}  // namespace
}  // namespace zorabo
