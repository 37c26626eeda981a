// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end.h"
#include "read_file.h"
#include "reading_log/log_file.h"
#include "reading_log/log_row.h"
#include "session_manager.h"

namespace zorabo::support {
namespace {

using std::chrono::milliseconds;

// Start page 12, end page 240, 5 s a page, chime off, the window at 100,50.
const std::string kSettings = "100,50,12,240,5,0,\"00:00\"\r\n";

// The same after one page read: the start page saved is the page reached, once.
testing::Matcher<std::string> savedAfterOnePage() {
    return testing::AnyOf("100,50,13,240,5,0,\"00:00\"\r\n", "100,50,13,240,5,0,\"00:01\"\r\n");
}

class DesktopEnds : public EndToEndTest<> {
  public:
    // Presses START and waits until the page shown has turned once.
    void readOnePage() {
        const QImage pageBefore = timer->controlImage("TEXT2");
        timer->press("space");
        ASSERT_TRUE(eventually([&] { return timer->controlImage("TEXT2") != pageBefore; },
                               milliseconds(10000)))
            << "no page turned";
    }

    // The process of the program's window, as the window tells it.
    [[nodiscard]] pid_t programPid() const {
        const std::string said = x->tool({"xdotool", "getwindowpid", timer->windowId()}).text;
        const pid_t pid = static_cast<pid_t>(std::strtol(said.c_str(), nullptr, 10));
        if (pid <= 0) {
            throw std::runtime_error("the window names no process: " + said);
        }
        return pid;
    }

    // The end-to-end fixture's members, for the endings below.
    using EndToEndTest::timer;
    using EndToEndTest::x;
};

// One way the program is ended from outside, and how it then ends.
struct Ending {
    const char* name;
    std::function<void(DesktopEnds&)> end;
    int exitCode;
    const char* saidOnStandardError;  // null: nothing asked
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

void sendSignals(DesktopEnds& t, std::initializer_list<int> sent) {
    const pid_t pid = t.programPid();
    for (const int signal : sent) {
        ASSERT_EQ(kill(pid, signal), 0);
    }
}

constexpr const char* kDisplayGone =
    "the connection to the X display is gone; the settings were saved\n";

const Ending kEndings[] = {
    {"SIGTERM", [](DesktopEnds& t) { sendSignals(t, {SIGTERM}); }, 0, nullptr},
    {"SIGHUP", [](DesktopEnds& t) { sendSignals(t, {SIGHUP}); }, 0, nullptr},
    {"SIGINT", [](DesktopEnds& t) { sendSignals(t, {SIGINT}); }, 0, nullptr},
    // Signals while the first one's end runs do not run it again: each run would advance
    // the start page by the page read once more.
    {"SignalsOneAfterTheOther",
     [](DesktopEnds& t) {
         sendSignals(t, {SIGTERM, SIGINT, SIGHUP, SIGTERM});
     },
     0, nullptr},
    {"AnotherClientDestroysTheWindow",
     [](DesktopEnds& t) {
         static_cast<void>(t.x->tool({"xdotool", "windowclose", t.timer->windowId()}));
     },
     0, nullptr},
    {"Xkill",
     [](DesktopEnds& t) {
         static_cast<void>(t.x->tool({"xkill", "-id", t.timer->windowId()}));
     },
     1, kDisplayGone},
    {"TheXServerGoes", [](DesktopEnds& t) { t.x->endServer(); }, 1, kDisplayGone},
};

class EndedFromOutside : public DesktopEnds, public testing::WithParamInterface<Ending> {};

TEST_P(EndedFromOutside, SavesThePageReachedOnceWithTheLastPosition) {
    ASSERT_NO_FATAL_FAILURE(launch(kSettings));
    ASSERT_NO_FATAL_FAILURE(readOnePage());
    ASSERT_NO_FATAL_FAILURE(GetParam().end(*this));
    ASSERT_NO_FATAL_FAILURE(expectEnded(GetParam().exitCode));
    EXPECT_THAT(timer->settingsFile().value_or(""), savedAfterOnePage());
    // The run's one row in the log ends as the program did, at the page saved.
    const std::vector<LogRow> rows =
        parseLog(readFile(timer->folder() / std::string(kLogFileName))).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ended, SegmentEnd::Quit);
    EXPECT_EQ(std::vector({rows[0].pageAtStart, rows[0].pageReached, rows[0].secondsAtStart}),
              std::vector({12, 13, 0}));
    EXPECT_GE(rows[0].secondsAtEnd, 5);
    if (GetParam().saidOnStandardError != nullptr) {
        // After the warning of Qt's X plugin that the save waits for, in these words.
        EXPECT_THAT(timer->errorOutput(),
                    testing::ContainsRegex(std::string("The X11 connection broke[^\n]*\n[^\n]*") +
                                           GetParam().saidOnStandardError));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, EndedFromOutside, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.name);
                         });

// The process has ended; it is left unreaped, so that its number is not taken by another.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// A desktop that ends a program may signal it again and again: bursts of the three end
// signals, mixed, at random moments from the first signal until the process has gone. Every
// one of them after the first is taken, to the exit; none ends the process on its own with
// another status, and the settings are saved once.
TEST_F(DesktopEnds, EndSignalsToTheLastMomentLeaveTheStatusAndTheSavedLine) {
    constexpr int kRounds = 10;
    constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> anySignal(0, 2);
    std::uniform_int_distribution<int> burstSize(1, 4);
    std::uniform_int_distribution<int> pauseUs(0, 3000);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " of seed " + std::to_string(seed));
        ASSERT_NO_FATAL_FAILURE(launch(kSettings));
        const pid_t pid = programPid();
        const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!hasEnded(pid) && std::chrono::steady_clock::now() < giveUpAt) {
            for (int sent = burstSize(random); sent > 0; --sent) {
                ASSERT_EQ(kill(pid, kEndSignals[anySignal(random)]), 0);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
        }
        ASSERT_NO_FATAL_FAILURE(expectEnded(0));
        EXPECT_EQ(timer->settingsFile().value_or(""), kSettings);
    }
}

TEST_F(DesktopEnds, TheSessionsEndSavesOnceAndACheckpointDoesNotEndTheProgram) {
    SessionManager session;
    ASSERT_NO_FATAL_FAILURE(launch(kSettings, {"SESSION_MANAGER=" + session.address()}));
    ASSERT_TRUE(session.waitForClient(milliseconds(10000))) << "the program did not register";
    // A checkpoint: the session goes on, and so does the program.
    ASSERT_TRUE(session.saveYourself(false, milliseconds(10000)));
    EXPECT_FALSE(timer->waitForExit(milliseconds(1000)).has_value());
    ASSERT_NO_FATAL_FAILURE(readOnePage());
    // The session ends: saving first, then the end.
    ASSERT_TRUE(session.saveYourself(true, milliseconds(10000)));
    session.die();
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    EXPECT_THAT(timer->settingsFile().value_or(""), savedAfterOnePage());
}

TEST_F(DesktopEnds, ASignalWhileTheErrorReportIsShownClosesItAndLeavesTheFile) {
    timer = std::make_unique<TimerUnderTest>(*x, "100,50,twelve\r\n", noSound.environment());
    ASSERT_TRUE(timer->start());
    ASSERT_TRUE(
        eventually([&] { return timer->errorOutput().find("実行時エラー") != std::string::npos; },
                   milliseconds(5000)));
    ASSERT_EQ(kill(programPid(), SIGTERM), 0);
    ASSERT_NO_FATAL_FAILURE(expectEnded(1));
    EXPECT_EQ(timer->settingsFile().value_or(""), "100,50,twelve\r\n");
}

}  // namespace
}  // namespace zorabo::support
