// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLibraryInfo>
#include <QVersionNumber>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "end_to_end.h"
#include "ui/main_form.h"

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

// Two screens side by side, each of its own scale, and the window moved from the left one to
// the right one.
struct ScreenMove {
    const char* name;
    double from;
    double to;
};

void PrintTo(const ScreenMove& move, std::ostream* out) {
    *out << move.name;
}

// The box of the pixels of exactly that colour, in the image's pixels.
QRect boxOfColour(const QImage& image, QRgb colour) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

std::string describe(const QRect& box) {
    return QStringLiteral("(%1, %2) to (%3, %4)")
        .arg(box.left())
        .arg(box.top())
        .arg(box.right())
        .arg(box.bottom())
        .toStdString();
}

// The window keeps the size in the screen's pixels it had on the first screen (Qt on X11),
// so the test looks at where the controls are drawn, not at how large the window is.
class MovedToAScreenOfAnotherScale : public EndToEndTest<testing::TestWithParam<ScreenMove>> {};

TEST_P(MovedToAScreenOfAnotherScale, TheFormIsDrawnAtTheScaleOfTheScreenItIsOn) {
    const ScreenMove& move = GetParam();
    for (const auto& [name, geometry] : {std::pair{"LEFT", "640/170x1024/270+0+0"},
                                         std::pair{"RIGHT", "640/170x1024/270+640+0"}}) {
        const Output set = x->tool({"xrandr", "--setmonitor", name, geometry, "none"});
        ASSERT_EQ(set.exitCode, 0) << set.text;
    }
    // Xvfb keeps its whole-screen monitor beside the two made here. Qt 6.4 takes the two as
    // the screens; Qt 6.8 (Debian 13) takes all three, overlapping, and draws the form at 1
    // on the first one whatever its factor, so the move between two screens is not made
    // there. Tried on those two versions only.
    if (QLibraryInfo::version() >= QVersionNumber(6, 8)) {
        GTEST_SKIP() << "Qt " << qVersion() << " takes Xvfb's whole-screen monitor as a third "
                     << "screen over the two: " << x->tool({"xrandr", "--listmonitors"}).text;
    }
    const std::string factors = "QT_SCREEN_SCALE_FACTORS=LEFT=" + std::to_string(move.from) +
                                ";RIGHT=" + std::to_string(move.to) +
                                ";screen=" + std::to_string(move.from);
    std::vector<std::string> environment = noSound.environment();
    environment.push_back(factors);
    timer = std::make_unique<TimerUnderTest>(*x, "100,50,12,14,1,0,\"00:00\"\r\n", environment);
    // Below 1 the focus frame is too thin to be seen: the window is awaited instead.
    ASSERT_TRUE(timer->start());
    ASSERT_TRUE(timer->waitUntilActive());
    // The two yellow read-outs, from the top-left corner of the elapsed time's to the
    // bottom-right one of the page's, each in a black border of one pixel.
    const ControlRow* first = nullptr;
    const ControlRow* last = nullptr;
    for (const ControlRow& row : mainForm().controls) {
        first = row.name == "TEXT1" ? &row : first;
        last = row.name == "TEXT2" ? &row : last;
    }
    ASSERT_TRUE(first != nullptr && last != nullptr);
    const QRgb yellow = qRgb(last->background.red, last->background.green, last->background.blue);
    QRect yellowBox;  // as last seen
    const auto readOutsAt = [&](double scale) {
        const QImage client = timer->screenshot();
        yellowBox = boxOfColour(client, yellow);
        const QRect expected =
            QRect(QPoint(first->left + 1, first->top + 1),
                  QPoint(last->left + last->width - 2, last->top + last->height - 2));
        const auto near = [](int at, double expectedAt) { return std::abs(at - expectedAt) <= 2; };
        // Its far corner only where the window's size leaves room for it.
        const bool farCornerShown = (expected.right() + 1) * scale < client.width() &&
                                    (expected.bottom() + 1) * scale < client.height();
        return near(yellowBox.left(), expected.left() * scale) &&
               near(yellowBox.top(), expected.top() * scale) &&
               (!farCornerShown || (near(yellowBox.right(), (expected.right() + 1) * scale) &&
                                    near(yellowBox.bottom(), (expected.bottom() + 1) * scale)));
    };
    ASSERT_TRUE(eventually([&] { return readOutsAt(move.from); }, milliseconds(5000)))
        << "not drawn at the scale of the first screen: read-outs at " << describe(yellowBox);
    const Output moved = x->tool({"xdotool", "windowmove", timer->windowId(), "700", "100"});
    ASSERT_EQ(moved.exitCode, 0) << moved.text;
    const bool drawn = eventually([&] { return readOutsAt(move.to); }, milliseconds(5000));
    ASSERT_NO_FATAL_FAILURE(saveScreenshot(std::string("moved-screen-") + move.name + ".png"));
    EXPECT_TRUE(drawn) << "not drawn at the scale of the screen it was moved to: read-outs at "
                       << describe(yellowBox);
}

INSTANTIATE_TEST_SUITE_P(Moves, MovedToAScreenOfAnotherScale,
                         testing::Values(ScreenMove{"From1To0_5", 1, 0.5},
                                         ScreenMove{"From0_5To2", 0.5, 2},
                                         ScreenMove{"From0_5To1", 0.5, 1}),
                         [](const testing::TestParamInfo<ScreenMove>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zorabo::support
