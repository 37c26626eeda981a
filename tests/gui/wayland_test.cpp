// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A timer in a folder of its own on the test's compositor, and the later starts there.
class FolderTimer {
  public:
    FolderTimer(const WaylandSession& wayland, const SoundServer& sound) {
        std::ofstream(folder() / "QX.INI", std::ios::binary) << "321,123,12,240,10,0,\"00:00\"\r\n";
        changes_ = sound.environment();
        changes_.insert(changes_.end(), {"WAYLAND_DISPLAY=" + wayland.display(),
                                         "XDG_RUNTIME_DIR=" + folder().string(), "DISPLAY",
                                         "QT_QPA_PLATFORM", "XDG_ACTIVATION_TOKEN"});
        first_ = start("first-stderr");
    }

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_.path(); }
    [[nodiscard]] std::string firstSaid() const { return readFile(folder() / "first-stderr"); }

    // Whether the first holds the folder: its socket is in the runtime folder.
    [[nodiscard]] bool holds() const {
        return eventually(
            [&] {
                for (const auto& entry : std::filesystem::directory_iterator(folder())) {
                    if (entry.path().extension() == ".socket") {
                        return true;
                    }
                }
                return false;
            },
            milliseconds(30000));
    }

    // What a second start says once it ends well, the first has shown its window (until then
    // it finds it not on the screen yet), and `until` holds for what it said.
    [[nodiscard]] std::string secondStart(const std::function<bool(const std::string&)>& until =
                                              [](const std::string&) { return true; }) const {
        std::string said;
        const bool settled = eventually(
            [&] {
                const auto second = start("second-stderr");
                const std::optional<int> exitCode = second->waitForExit(milliseconds(15000));
                said = readFile(folder() / "second-stderr");
                return exitCode == 0 && said.find("not on the screen yet") == std::string::npos &&
                       until(said);
            },
            milliseconds(30000));
        return settled ? said : "no second start settled; the last one said: " + said;
    }

    // Ends the first as a signal does; its exit code.
    [[nodiscard]] std::optional<int> end() {
        first_->signal(SIGTERM);
        return first_->waitForExit(milliseconds(15000));
    }

  private:
    [[nodiscard]] std::unique_ptr<ChildProcess> start(const std::string& errors) const {
        return std::make_unique<ChildProcess>(Spawn{.args = {ZORABO_PROGRAM},
                                                    .environment = environmentWith(changes_),
                                                    .folder = folder().string(),
                                                    .errorFile = (folder() / errors).string()});
    }

    ScratchFolder folder_{"zorabo-run"};
    std::vector<std::string> changes_;
    std::unique_ptr<ChildProcess> first_;
};

constexpr const char* kKept = "; the compositor kept its window where it is\n";

// The headless compositor has no seat and so gives no window the focus: a second start in
// the same folder cannot bring the running timer's window forward, and says no more than
// that it was kept where it is, for nothing flags a window for attention on Wayland.
TEST_F(OnWayland, ASecondStartThatCannotRaiseTheWindowSaysItWasKept) {
    FolderTimer timer(*wayland, noSound);
    ASSERT_TRUE(timer.holds()) << timer.firstSaid();
    const std::string said = timer.secondStart();
    EXPECT_THAT(said, testing::HasSubstr(kKept));
    EXPECT_THAT(said, testing::Not(testing::HasSubstr("attention")));
    EXPECT_EQ(timer.end(), 0) << timer.firstSaid();
}

// KWin gives a new window the focus and turns down a raise that comes without an activation
// token: with another timer's window in front (its own second start finds it so), a second
// start of the one behind says that its window was kept where it is. KWin flags a window
// for attention only when it refuses a token, and none was given, so nothing is said of it.
TEST(OnKWin, ASecondStartWithoutATokenSaysTheWindowWasKeptBehind) {
    if (!WaylandSession::available(WaylandSession::Compositor::KWin)) {
        GTEST_SKIP() << "kwin_wayland, wayland-info or Qt's Wayland platform is not installed";
    }
    const SoundServer noSound{SoundServer::Kind::None};
    const WaylandSession kwin(WaylandSession::Compositor::KWin);
    FolderTimer behind(kwin, noSound);
    ASSERT_TRUE(behind.holds()) << behind.firstSaid();
    FolderTimer front(kwin, noSound);
    ASSERT_TRUE(front.holds()) << front.firstSaid();
    const std::string frontSaid = front.secondStart([](const std::string& said) {
        return said.find("its window is brought to the front") != std::string::npos;
    });
    ASSERT_THAT(frontSaid, testing::HasSubstr("; its window is brought to the front\n"));

    const std::string said = behind.secondStart();
    EXPECT_THAT(said, testing::HasSubstr(kKept));
    EXPECT_THAT(said, testing::Not(testing::HasSubstr("attention")));
    EXPECT_EQ(front.end(), 0) << front.firstSaid();
    EXPECT_EQ(behind.end(), 0) << behind.firstSaid();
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
