// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "read_file.h"
#include "scratch_folder.h"
#include "sound_server.h"
#include "timer_under_test.h"
#include "wayland_session.h"

namespace zorabo::support {
namespace {

class OnWayland : public testing::Test {
  protected:
    void SetUp() override {
        if (!WaylandSession::available()) {
            GTEST_SKIP() << "weston, wayland-info or Qt's Wayland platform is not installed";
        }
        wayland = std::make_unique<WaylandSession>();
    }

    SoundServer noSound{SoundServer::Kind::None};
    std::unique_ptr<WaylandSession> wayland;
};

// With only a Wayland compositor there, the program runs on it. The headless compositor has
// no seat: a scripted input device in the program clicks START, waits for the run to reach
// its end page and asks the window to close, as the compositor's close does.
TEST_F(OnWayland, AShortRunEndsAndTheSavedLineKeepsThePositionRead) {
    const ScratchFolder runFolder("zorabo-run");
    const std::filesystem::path& folder = runFolder.path();
    std::ofstream(folder / "QX.INI", std::ios::binary) << "321,123,1,3,1,0,\"00:00\"\r\n";

    std::vector<std::string> changes = noSound.environment();
    changes.insert(
        changes.end(),
        {"WAYLAND_DISPLAY=" + wayland->display(), "XDG_RUNTIME_DIR=" + folder.string(), "DISPLAY",
         "QT_QPA_PLATFORM", "QT_PLUGIN_PATH=" ZORABO_TEST_PLUGINS,
         "QT_QPA_GENERIC_PLUGINS=zoraboscript:click=START/until-enabled=STOP/until-greyed=STOP/"
         "close"});
    ChildProcess timer(Spawn{.args = {ZORABO_PROGRAM},
                             .environment = environmentWith(changes),
                             .folder = folder.string(),
                             .errorFile = (folder / "stderr").string()});
    const std::optional<int> exitCode = timer.waitForExit(milliseconds(30000));
    const std::string said = readFile(folder / "stderr");
    ASSERT_TRUE(exitCode.has_value()) << said;
    EXPECT_EQ(*exitCode, 0) << said;
    EXPECT_THAT(said, testing::HasSubstr("scripted input: close"));
    EXPECT_THAT(readFile(folder / "QX.INI"),
                testing::AnyOf("321,123,3,3,1,0,\"00:00\"\r\n", "321,123,3,3,1,0,\"00:01\"\r\n"));
}

// The headless compositor has no seat and so gives no window the focus: a second start in
// the same folder cannot bring the running timer's window forward, and says no more than
// that it was kept where it is, for nothing flags a window for attention on Wayland.
TEST_F(OnWayland, ASecondStartThatCannotRaiseTheWindowSaysItWasKept) {
    const ScratchFolder runFolder("zorabo-run");
    const std::filesystem::path& folder = runFolder.path();
    std::ofstream(folder / "QX.INI", std::ios::binary) << "321,123,12,240,10,0,\"00:00\"\r\n";
    std::vector<std::string> changes = noSound.environment();
    changes.insert(changes.end(),
                   {"WAYLAND_DISPLAY=" + wayland->display(), "XDG_RUNTIME_DIR=" + folder.string(),
                    "DISPLAY", "QT_QPA_PLATFORM"});
    const auto start = [&](const std::string& errors) {
        return std::make_unique<ChildProcess>(Spawn{.args = {ZORABO_PROGRAM},
                                                    .environment = environmentWith(changes),
                                                    .folder = folder.string(),
                                                    .errorFile = (folder / errors).string()});
    };
    const auto first = start("first-stderr");
    // Once the first holds the folder, its socket is in the runtime folder.
    ASSERT_TRUE(eventually(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                if (entry.path().extension() == ".socket") {
                    return true;
                }
            }
            return false;
        },
        milliseconds(30000)))
        << readFile(folder / "first-stderr");

    // Until the first has shown its window, a second start finds it not on the screen yet.
    std::string said;
    ASSERT_TRUE(eventually(
        [&] {
            const auto second = start("second-stderr");
            const std::optional<int> exitCode = second->waitForExit(milliseconds(15000));
            said = readFile(folder / "second-stderr");
            return exitCode == 0 && said.find("not on the screen yet") == std::string::npos;
        },
        milliseconds(30000)))
        << said;
    EXPECT_THAT(said, testing::HasSubstr("the compositor kept its window where it is\n"));
    EXPECT_THAT(said, testing::Not(testing::HasSubstr("attention")));
    first->signal(SIGTERM);
    EXPECT_EQ(first->waitForExit(milliseconds(15000)), 0) << readFile(folder / "first-stderr");
}

// On a Wayland desktop with XWayland, the program takes the X display, where its window
// can be placed and located.
TEST_F(OnWayland, WithAnXDisplayTooTheProgramTakesX11) {
    XSession x;
    std::vector<std::string> changes = noSound.environment();
    // As a Wayland desktop session has it; the program picks the platform itself.
    changes.insert(changes.end(), {"WAYLAND_DISPLAY=" + wayland->display(),
                                   "XDG_SESSION_TYPE=wayland", "QT_QPA_PLATFORM"});
    TimerUnderTest timer(x, "203,151,12,240,10,0,\"00:00\"\r\n", changes);
    ASSERT_TRUE(timer.launch()) << timer.errorOutput();
    timer.press("alt+F4");
    const std::optional<int> exitCode = timer.waitForExit(milliseconds(15000));
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << timer.errorOutput();
    EXPECT_EQ(timer.settingsFile().value_or(""), "203,151,12,240,10,0,\"00:00\"\r\n");
}

}  // namespace
}  // namespace zorabo::support
