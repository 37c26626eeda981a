#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "end_to_end.h"

namespace zorabo::support {
namespace {

// A screen scaled to twice the size, the two ways a desktop asks for it: the form is drawn
// twice as large and its position stays in the screen's own pixels, as in the settings file.
class OnAScaledScreen : public EndToEndTest<testing::TestWithParam<const char*>> {};

TEST_P(OnAScaledScreen, TheFormScalesAsOneAndKeepsItsPlaceInScreenPixels) {
    std::vector<std::string> environment = noSound.environment();
    if (std::string(GetParam()) == "Xft.dpi") {
        const Output merged =
            runToEnd({"sh", "-c", "echo 'Xft.dpi: 192' | xrdb -merge"}, x->environment());
        ASSERT_EQ(merged.exitCode, 0);
    } else {
        environment.push_back(GetParam());
    }
    timer = std::make_unique<TimerUnderTest>(*x, "201,51,12,240,10,0,\"00:00\"\r\n", environment);
    ASSERT_TRUE(timer->start());
    EXPECT_TRUE(eventually([&] { return timer->clientSize() == std::make_pair(594, 850); },
                           milliseconds(5000)))
        << "the client area is not twice its size";
    // An odd screen pixel lies between two of Qt's: the frame goes to the nearest.
    const auto [left, top] = timer->frameCorner();
    EXPECT_LE(std::abs(left - 201), 1) << left;
    EXPECT_LE(std::abs(top - 51), 1) << top;
    ASSERT_TRUE(timer->waitUntilActive());
    timer->press("alt+F4");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    // Left where it was put, it is saved where it was asked to be, not where it could go.
    EXPECT_EQ(timer->settingsFile().value_or(""), "201,51,12,240,10,0,\"00:00\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(TwiceTheSize, OnAScaledScreen,
                         testing::Values("QT_SCALE_FACTOR=2", "Xft.dpi"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("Xft") == 0
                                        ? std::string("XftDpi192")
                                        : std::string("QtScaleFactor2");
                         });

}  // namespace
}  // namespace zorabo::support
