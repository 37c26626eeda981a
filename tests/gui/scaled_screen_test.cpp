// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "end_to_end.h"

namespace zorabo::support {
namespace {

// A screen scaled by a factor, the two ways a desktop asks for it (Qt's own factor, or the
// X resources' dots per inch).
struct Scale {
    const char* name;
    const char* environment;  // null: Xft.dpi
    double factor;
};

void PrintTo(const Scale& scale, std::ostream* out) {
    *out << scale.name;
}

// The form is drawn at the factor as one, its position stays in the screen's own pixels, as
// in the settings file, and a window left where it was put saves exactly what it read.
class OnAScaledScreen : public EndToEndTest<testing::TestWithParam<Scale>> {};

TEST_P(OnAScaledScreen, TheFormScalesAsOneAndAnUnmovedWindowSavesWhatItRead) {
    const Scale& scale = GetParam();
    if (scale.environment == nullptr) {
        const Output merged =
            runToEnd({"sh", "-c", "echo 'Xft.dpi: 192' | xrdb -merge"}, x->environment());
        ASSERT_EQ(merged.exitCode, 0);
    }
    std::vector<std::string> environment = noSound.environment();
    if (scale.environment != nullptr) {
        environment.emplace_back(scale.environment);
    }
    timer = std::make_unique<TimerUnderTest>(*x, "100,50,12,14,1,0,\"00:00\"\r\n", environment);
    // The focus frame is too thin to be seen at less than the form's own size: the test
    // clicks START instead.
    ASSERT_TRUE(timer->start());
    ASSERT_TRUE(timer->waitUntilActive());
    // The client area is 297 x 425 of Qt's pixels; a fraction of a screen pixel goes either way.
    const auto [width, height] = timer->clientSize();
    EXPECT_LE(std::abs(width - 297 * scale.factor), 1) << width;
    EXPECT_LE(std::abs(height - 425 * scale.factor), 1) << height;
    // An odd screen pixel may lie between two of Qt's: the frame goes to the nearest.
    // Below a factor of 1 the program moves its framed window once more after it was
    // activated; that move may land a little later, so the corner is awaited before it is
    // checked.
    const auto putThere = [this] {
        const auto [left, top] = timer->frameCorner();
        return std::abs(left - 201) <= 1 && std::abs(top - 51) <= 1;
    };
    static_cast<void>(eventually(putThere, milliseconds(5000)));
    const auto [left, top] = timer->frameCorner();
    EXPECT_LE(std::abs(left - 100), 1) << left;
    EXPECT_LE(std::abs(top - 50), 1) << top;
    ASSERT_NO_FATAL_FAILURE(runToTheEndPage(true));
    timer->press("alt+F4");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    // Left where it was put, it is saved where it was asked to be, not where it could go.
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,14,14,1,0"));
}

INSTANTIATE_TEST_SUITE_P(Factors, OnAScaledScreen,
                         testing::Values(Scale{"QtScaleFactor0_5", "QT_SCALE_FACTOR=0.5", 0.5},
                                         Scale{"QtScaleFactor0_75", "QT_SCALE_FACTOR=0.75", 0.75},
                                         Scale{"QtScaleFactor1_25", "QT_SCALE_FACTOR=1.25", 1.25},
                                         Scale{"QtScaleFactor1_5", "QT_SCALE_FACTOR=1.5", 1.5},
                                         Scale{"QtScaleFactor2", "QT_SCALE_FACTOR=2", 2},
                                         Scale{"XftDpi192", nullptr, 2}),
                         [](const testing::TestParamInfo<Scale>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zorabo::support
