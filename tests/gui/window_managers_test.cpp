// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "startup_messages.h"

namespace zorabo::support {
namespace {

// The core paths of the real window under window managers of different families, which
// frame, place and close windows each in their own way.
class UnderWindowManager : public EndToEndTest<testing::TestWithParam<const char*>> {
  protected:
    [[nodiscard]] std::string windowManager() const override { return GetParam(); }
    void SetUp() override {
        if (!XSession::available(GetParam())) {
            GTEST_SKIP() << GetParam() << " is not installed";
        }
        // GTEST_SKIP returns from SetUp, so the base set-up runs only for an installed window
        // manager.
        EndToEndTest::SetUp();
    }
};

TEST_P(UnderWindowManager, AShortRunReachesItsEndPageAndCtrlQSavesItOnce) {
    // An ASSERT inside a helper leaves only that helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(launch("100,50,1,3,1,-1,\"00:00\"\r\n"));
    ASSERT_NO_FATAL_FAILURE(saveScreenshot(std::string(GetParam()) + "-start.png"));
    ASSERT_NO_FATAL_FAILURE(runToTheEndPage());
    ASSERT_NO_FATAL_FAILURE(saveScreenshot(std::string(GetParam()) + "-end-page.png"));
    // The end page may show before the button has the focus, so the key waits for it, for at most
    // three seconds.
    ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(3000)));
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    // Start page 1 advanced by the two pages turned, once.
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,3,3,1,-1"));
}

TEST_P(UnderWindowManager, TheCloseBoxSavesTheStartPageAdvanced) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,1,3,1,0,\"00:00\"\r\n"));
    ASSERT_NO_FATAL_FAILURE(runToTheEndPage());
    timer->clickCloseBox();
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    // The third field goes from 1 to 3, for the two pages turned; the closing time is left out of
    // the expected text.
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,3,3,1,0"));
}

// No page is turned here, so the whole line must come back unchanged, the time 01:23 included.
TEST_P(UnderWindowManager, AltF4RightAfterStartSavesWhatWasRead) {
    ASSERT_NO_FATAL_FAILURE(launch("40,5,12,240,10,-1,\"01:23\"\r\n"));
    timer->press("alt+F4");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    EXPECT_EQ(timer->settingsFile().value_or(""), "40,5,12,240,10,-1,\"01:23\"\r\n");
}

TEST_P(UnderWindowManager, TheFrameComesBackWhereItWasWithoutCreeping) {
    ASSERT_NO_FATAL_FAILURE(launch("203,151,12,240,10,0,\"00:00\"\r\n"));
    // Each later run starts from the line the run before it saved, so a small error would add up:
    // a frame 20 pixels off per run would stand at y 151, then 171, then 191.
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        if (run > 1) {
            ASSERT_TRUE(timer->launch());
        }
        EXPECT_EQ(timer->frameCorner(), std::make_pair(203, 151));
        timer->press("alt+F4");
        ASSERT_NO_FATAL_FAILURE(expectEnded(0));
        EXPECT_EQ(timer->settingsFile().value_or(""), "203,151,12,240,10,0,\"00:00\"\r\n");
    }
}

// The reader has gone to another workspace, and starts the timer again from the menu there:
// the launcher's startup id comes with the start, its busy cursor ends, and the first
// timer's window is the active one on the workspace the reader is on.
TEST_P(UnderWindowManager, ASecondStartBringsTheWindowFromAnotherWorkspace) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,12,240,10,0,\"00:00\"\r\n"));
    // Made before the second start, so that it is already there when the remove message is sent.
    StartupMessages launcher(x->display());
    const auto desktop = [&](const std::vector<std::string>& ask) { return x->tool(ask).text; };
    ASSERT_EQ(x->tool({"xdotool", "set_desktop", "1"}).exitCode, 0);
    ASSERT_TRUE(eventually(
        [&] {
            // The switch takes effect some time after xdotool returns. Workspaces count from 0, so
            // "1" is the second one. The timer must also have lost its active state, or the later
            // check for an active window would prove nothing.
            return desktop({"xdotool", "get_desktop"}) == "1\n" &&
                   !x->tool({"xdotool", "getactivewindow"}).text.starts_with(timer->windowId());
        },
        milliseconds(10000)));

    // The id ends in _TIME and the X server's own time, the form from which startupTime reads the
    // launcher's time; the process id sets it apart from other test processes.
    const std::string startupId =
        "zorabo-test-" + std::to_string(getpid()) + "_TIME" + std::to_string(launcher.serverTime());
    const std::filesystem::path said = timer->folder().string() + "-second";
    // It runs in the first timer's folder, which is what makes it find that timer and end with 0
    // instead of opening a window.
    ChildProcess second(Spawn{
        .args = {ZORABO_PROGRAM},
        .environment = changedEnvironment(x->environment(), {"DESKTOP_STARTUP_ID=" + startupId}),
        .folder = timer->folder().string(),
        .errorFile = said.string()});
    EXPECT_EQ(second.waitForExit(milliseconds(15000)), std::optional<int>(0));
    EXPECT_EQ(launcher.next(milliseconds(5000)), "remove: ID=" + startupId) << timer->errorOutput();
    std::ifstream in(said);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line,
              "zorabo: a timer runs in this folder already; its window is brought to the "
              "front");
    // Only EXPECT checks stand between the start and this line, so a failed one still lets the
    // file be removed.
    std::filesystem::remove(said);

    EXPECT_TRUE(timer->waitUntilActive()) << "the timer's window is not the active one";
    // Comparing the two answers, not a fixed number, accepts a window moved to the reader as well
    // as a view switched to the window.
    EXPECT_EQ(desktop({"xdotool", "get_desktop_for_window", timer->windowId()}),
              desktop({"xdotool", "get_desktop"}));
    ASSERT_NO_FATAL_FAILURE(saveScreenshot(std::string(GetParam()) + "-second-start.png"));
    timer->press("alt+F4");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    EXPECT_EQ(timer->settingsFile().value_or(""), "100,50,12,240,10,0,\"00:00\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(Desktops, UnderWindowManager, testing::Values("openbox", "xfwm4"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The names become part of the test names, where only letters, digits
                             // and underscores may stand.
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace zorabo::support
