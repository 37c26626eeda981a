#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "session_manager.h"
#include "timer_under_test.h"
#include "ui/main_form.h"

namespace zorabo::support {
namespace {

using std::chrono::milliseconds;

// Start page 12, end page 240, 5 s a page, chime off, the window at 100,50.
const std::string kSettings = "100,50,12,240,5,0,\"00:00\"\r\n";

// The same after one page read: the start page saved is the page reached, once.
testing::Matcher<std::string> savedAfterOnePage() {
    return testing::AnyOf("100,50,13,240,5,0,\"00:00\"\r\n", "100,50,13,240,5,0,\"00:01\"\r\n");
}

// Each test has an X server and a window manager of its own.
class DesktopEnds : public testing::Test {
  public:
    void SetUp() override { x = std::make_unique<XSession>(); }
    void TearDown() override {
        timer.reset();
        x.reset();
    }

    // Starts the program with these environment changes and waits for the focus on START.
    void launch(const std::vector<std::string>& environment = {}) {
        timer = std::make_unique<TimerUnderTest>(*x, kSettings);
        timer->startWith({ZORABO_PROGRAM}, environment);
        ASSERT_TRUE(timer->launch());
    }

    // Presses START and waits until the page shown has turned once.
    void readOnePage() {
        const QImage pageBefore = page();
        timer->press("space");
        ASSERT_TRUE(eventually([&] { return page() != pageBefore; }, milliseconds(10000)))
            << "no page turned";
    }

    [[nodiscard]] QImage page() const {
        for (const ControlRow& r : mainForm().controls) {
            if (r.name == "TEXT2") {
                return timer->screenshot().copy(r.left, r.top, r.width, r.height);
            }
        }
        return {};
    }

    // The process of the program's window, as the window tells it.
    [[nodiscard]] pid_t programPid() const {
        const pid_t pid = std::stoi(x->tool({"xdotool", "getwindowpid", timer->windowId()}).text);
        if (pid <= 0) {
            throw std::runtime_error("the window names no process");
        }
        return pid;
    }

    void expectEnded(int code) {
        const std::optional<int> exitCode = timer->waitForExit(milliseconds(15000));
        ASSERT_TRUE(exitCode.has_value()) << "the program is still running";
        EXPECT_EQ(*exitCode, code) << timer->errorOutput();
    }

    std::unique_ptr<XSession> x;
    std::unique_ptr<TimerUnderTest> timer;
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
    launch();
    readOnePage();
    GetParam().end(*this);
    expectEnded(GetParam().exitCode);
    EXPECT_THAT(timer->settingsFile().value_or(""), savedAfterOnePage());
    if (GetParam().saidOnStandardError != nullptr) {
        EXPECT_THAT(timer->errorOutput(), testing::HasSubstr(GetParam().saidOnStandardError));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, EndedFromOutside, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DesktopEnds, TheSessionsEndSavesOnceAndACheckpointDoesNotEndTheProgram) {
    SessionManager session;
    launch({"SESSION_MANAGER=" + session.address()});
    ASSERT_TRUE(session.waitForClient(milliseconds(10000))) << "the program did not register";
    // A checkpoint: the session goes on, and so does the program.
    ASSERT_TRUE(session.saveYourself(false, milliseconds(10000)));
    EXPECT_FALSE(timer->waitForExit(milliseconds(1000)).has_value());
    readOnePage();
    // The session ends: saving first, then the end.
    ASSERT_TRUE(session.saveYourself(true, milliseconds(10000)));
    session.die();
    expectEnded(0);
    EXPECT_THAT(timer->settingsFile().value_or(""), savedAfterOnePage());
}

TEST_F(DesktopEnds, ASignalWhileTheErrorReportIsShownClosesItAndLeavesTheFile) {
    timer = std::make_unique<TimerUnderTest>(*x, "100,50,twelve\r\n");
    ASSERT_TRUE(timer->start());
    ASSERT_TRUE(
        eventually([&] { return timer->errorOutput().find("実行時エラー") != std::string::npos; },
                   milliseconds(5000)));
    ASSERT_EQ(kill(programPid(), SIGTERM), 0);
    expectEnded(1);
    EXPECT_EQ(timer->settingsFile().value_or(""), "100,50,twelve\r\n");
}

}  // namespace
}  // namespace zorabo::support
