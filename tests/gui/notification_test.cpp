// SPDX-License-Identifier: GPL-3.0-or-later
// The real program tells a real notification server when a run reaches its end page, and the
// notification's default action brings the timer back; without a server the run goes as ever.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "notification_server.h"

namespace zorabo::support {
namespace {

using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// How many of the image's pixels are near the colour, in each channel.
int pixelsLike(const QImage& image, QColor colour) {
    constexpr int kNear = 60;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) < kNear &&
                     std::abs(pixel.green() - colour.green()) < kNear &&
                     std::abs(pixel.blue() - colour.blue()) < kNear;
        }
    }
    return count;
}

// The program's standard error names `what` in one place, no more.
void expectSaidOnce(const std::string& said, const std::string& what) {
    const auto first = said.find(what);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(what, first + 1), std::string::npos) << said;
}

class EndNotification : public EndToEndTest<> {
  protected:
    void SetUp() override {
        if (!NotificationServer::available()) {
            GTEST_SKIP() << "dunst is not installed";
        }
        EndToEndTest::SetUp();
        server = std::make_unique<NotificationServer>(*x);
    }
    void TearDown() override {
        other.reset();
        EndToEndTest::TearDown();
        server.reset();
    }

    TimerUnderTest& launchNotified(const std::string& settings) {
        std::vector<std::string> environment = noSound.environment();
        for (const std::string& variable : server->environment()) {
            environment.push_back(variable);
        }
        timer = std::make_unique<TimerUnderTest>(*x, settings, environment);
        EXPECT_TRUE(timer->launch());
        return *timer;
    }
    [[nodiscard]] bool eventuallyDisplayed(int count) const {
        return eventually([&] { return server->displayed() == count; }, milliseconds(10000));
    }
    [[nodiscard]] bool active() const {
        return x->tool({"xdotool", "getactivewindow"}).text.starts_with(timer->windowId() + "\n");
    }

    std::unique_ptr<NotificationServer> server;
    std::unique_ptr<ChildProcess> other;  // another program's window
};

TEST_F(EndNotification, ARunToItsEndPageIsToldOnceAndTheDefaultActionBringsTheTimerBack) {
    launchNotified("100,50,1,3,1,0,\"00:00\"\r\n");
    runToTheEndPage();
    ASSERT_TRUE(eventuallyDisplayed(1));

    // The reader has put the timer away, or gone to another window in front of it.
    const std::vector<std::function<void()>> putAway = {
        [&] {
            (void)x->tool({"xdotool", "windowminimize", timer->windowId()});
        },
        [&] {
            other = std::make_unique<ChildProcess>(
                Spawn{.args = {"xmessage", "-geometry", "600x500+0+0", "another window"},
                      .environment = x->environment()});
        },
    };
    for (const auto& away : putAway) {
        away();
        ASSERT_TRUE(eventually([&] { return !active(); }, milliseconds(10000)));
        server->invokeDefaultAction();
        EXPECT_TRUE(timer->waitUntilActive()) << "the timer's window did not come to the front";
    }
    EXPECT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));

    const auto shown = server->closeAllAndHistory();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].summary, "Zorabo");
    EXPECT_EQ(shown[0].body, "読了ページ 3 ・ 経過時間 00:00:02");
    EXPECT_EQ(shown[0].appName, "Zorabo");
    EXPECT_EQ(shown[0].icon, "");  // drawn from the image sent, not found by its name
    EXPECT_EQ(shown[0].category, "org.zorabo.Zorabo");  // named its desktop entry

    timer->press("ctrl+q");
    expectEnded(0);
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,3,3,1,0"));
}

TEST_F(EndNotification, ItsSecondActionOpensTheFoldersHistory) {
    launchNotified("100,50,1,3,1,0,\"00:00\"\r\n");
    runToTheEndPage();
    ASSERT_TRUE(eventuallyDisplayed(1));
    server->invokeAction("読書の記録");
    std::string window;
    ASSERT_TRUE(eventually(
        [&] {
            window =
                x->tool({"xdotool", "search", "--onlyvisible", "--name", "^Reading history$"}).text;
            return !window.empty();
        },
        milliseconds(10000)))
        << "no history window came";
    // The history is a program of its own, which the timer leaves running: it is closed here.
    const std::string pid =
        x->tool({"xdotool", "getwindowpid", window.substr(0, window.find('\n'))}).text;
    ASSERT_FALSE(pid.empty());
    ::kill(std::stoi(pid), SIGTERM);
    timer->clickCloseBox();  // the keys would go to the history, which has the focus
    expectEnded(0);
}

// The server's icon theme has not the program's icon, as where it runs from its build folder:
// the bubble shows the icon the program sends along, in its colours, and its one action says
// what it does.
TEST_F(EndNotification, ShowsTheProgramsIconWhereTheIconThemeHasNone) {
    launchNotified("100,50,1,2,1,0,\"00:00\"\r\n");
    runToTheEndPage();
    ASSERT_TRUE(eventuallyDisplayed(1));
    const QImage bubble = server->bubble();
    EXPECT_TRUE(bubble.save(
        QString::fromStdString((artifactFolder() / "notification-bubble.png").string())));
    // The stopwatch's cyan dial and its red hand; with red and blue swapped they would be
    // yellow and blue.
    EXPECT_GT(pixelsLike(bubble, QColor(0, 255, 255)), 100);
    EXPECT_GT(pixelsLike(bubble, QColor(255, 0, 0)), 3);

    const std::string calls = server->notifyCalls();
    EXPECT_THAT(calls, ContainsRegex(R"(string "image-data"\s+variant\s+struct \{\s+)"
                                     R"(int32 48\s+int32 48\s+int32 192\s+boolean true\s+)"
                                     R"(int32 8\s+int32 4\s+array of bytes)"));
    EXPECT_THAT(calls, HasSubstr("string \"default\"\n      string \"ウィンドウを表示\""));
    timer->press("ctrl+q");
    expectEnded(0);
}

TEST_F(EndNotification, ANewRunTakesTheLastBackAndARunStoppedEarlyIsNotTold) {
    // Interval 2: the end page comes with the fourth tick after every START.
    launchNotified("100,50,1,2,2,0,\"00:00\"\r\n");
    runToTheEndPage();
    ASSERT_TRUE(eventuallyDisplayed(1));
    timer->press("space");  // START, with the end page already behind
    EXPECT_TRUE(eventuallyDisplayed(0));
    timer->press("space");  // STOP, which has the focus now, well before the fourth tick
    ASSERT_TRUE(eventually([&] { return timer->looksEnabled("BUTTON1"); }, milliseconds(5000)));
    timer->click("BUTTON3");
    timer->press("ctrl+q");
    expectEnded(0);

    EXPECT_EQ(server->displayed(), 0);
    EXPECT_THAT(server->closeAllAndHistory(),
                ElementsAre(Field(&NotificationServer::Notification::body,
                                  "読了ページ 2 ・ 経過時間 00:00:02")));
}

TEST_F(EndNotification, GoesWithTheTimerHoweverItEnds) {
    const std::vector<std::pair<const char*, std::function<void()>>> ends = {
        {"close box", [&] { timer->press("alt+F4"); }},
        {"SIGTERM",
         [&] {
             const std::string pid = x->tool({"xdotool", "getwindowpid", timer->windowId()}).text;
             ASSERT_EQ(kill(static_cast<pid_t>(std::stol(pid)), SIGTERM), 0);
         }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        launchNotified("100,50,1,2,1,0,\"00:00\"\r\n");
        ASSERT_NO_FATAL_FAILURE(runToTheEndPage());
        ASSERT_TRUE(eventuallyDisplayed(1));
        ASSERT_TRUE(timer->waitUntilActive());
        end();
        ASSERT_NO_FATAL_FAILURE(expectEnded(0));
        EXPECT_TRUE(eventuallyDisplayed(0));
        timer.reset();
    }
}

TEST_F(EndNotification, ARestartedServersIdsAreNotTheTimers) {
    launchNotified("100,50,1,2,1,0,\"00:00\"\r\n");
    ASSERT_NO_FATAL_FAILURE(runToTheEndPage());
    ASSERT_TRUE(eventuallyDisplayed(1));
    // The new server gives another program's notification the id the timer's had.
    server->restart();
    server->notifyFromAnotherProgram("another program");
    ASSERT_TRUE(eventuallyDisplayed(1));

    // The next run closes nothing of the new server's, and is told at its end there.
    ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));
    ASSERT_NO_FATAL_FAILURE(runToTheEndPage());
    EXPECT_TRUE(eventuallyDisplayed(2));
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    EXPECT_THAT(
        server->closeAllAndHistory(),
        UnorderedElementsAre(
            Field(&NotificationServer::Notification::body, "読了ページ 3 ・ 経過時間 00:00:02"),
            Field(&NotificationServer::Notification::summary, "another program")));
}

TEST_F(EndNotification, AServerThatDoesNotAnswerHoldsUpNoRun) {
    launchNotified("100,50,1,3,1,0,\"00:00\"\r\n");
    server->stopAnswering();
    runToTheEndPage();
    // A second run right away, from the end page, while the first notification waits for
    // its answer: it ends at its first page turn.
    EXPECT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));
    runToTheEndPage();
    EXPECT_TRUE(
        eventually([&] { return timer->errorOutput().find("notification") != std::string::npos; },
                   milliseconds(15000)));
    timer->press("ctrl+q");
    expectEnded(0);
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,4,3,1,0"));
    expectSaidOnce(timer->errorOutput(), "notification");
}

// Under a window manager that keeps windows from stealing the focus, the reader on another
// workspace than the timer's when the run ends.
class EndNotificationUnderXfwm4 : public EndNotification {
  protected:
    [[nodiscard]] std::string windowManager() const override { return "xfwm4"; }
    void SetUp() override {
        if (!XSession::available("xfwm4")) {
            GTEST_SKIP() << "xfwm4 is not installed";
        }
        EndNotification::SetUp();
    }
};

TEST_F(EndNotificationUnderXfwm4, TheDefaultActionBringsTheTimerToTheReadersWorkspace) {
    launchNotified("100,50,1,3,1,0,\"00:00\"\r\n");
    runToTheEndPage();
    ASSERT_TRUE(eventuallyDisplayed(1));
    const auto desktopOf = [&](const std::vector<std::string>& ask) { return x->tool(ask).text; };
    ASSERT_EQ(x->tool({"xdotool", "set_desktop", "2"}).exitCode, 0);
    ASSERT_TRUE(eventually(
        [&] {
            return desktopOf({"xdotool", "get_desktop"}) == "2\n" && !active();
        },
        milliseconds(10000)));

    server->invokeDefaultAction();
    EXPECT_TRUE(timer->waitUntilActive()) << "the timer's window is not the active one";
    EXPECT_EQ(desktopOf({"xdotool", "get_desktop_for_window", timer->windowId()}), "2\n");
    timer->press("ctrl+q");
    expectEnded(0);
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,3,3,1,0"));
}

// The test's X session reaches no session bus, as a desktop without one.
class NoNotificationService : public EndToEndTest<> {
  protected:
    // Two runs to the end page, the second from the end page itself, and Ctrl+Q.
    void runTwiceAndQuit(const std::vector<std::string>& environment = {}) {
        launch("100,50,1,3,1,0,\"00:00\"\r\n", environment);
        runToTheEndPage();
        // A second run, from the end page: it ends at its first page turn.
        EXPECT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));
        runToTheEndPage();
        timer->press("ctrl+q");
        expectEnded(0);
        EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,4,3,1,0"));
    }
};

TEST_F(NoNotificationService, TheRunsEndAsEverAndTheProgramSaysSoOnce) {
    runTwiceAndQuit();
    expectSaidOnce(timer->errorOutput(), "zorabo: the desktop shows no notification (");
    expectSaidOnce(timer->errorOutput(),
                   "zorabo: no service let the machine stay awake during runs (");
}

TEST_F(NoNotificationService, TheProgramsLoggingRulesSilenceWhatItSaysOfTheMissingServices) {
    runTwiceAndQuit({"QT_LOGGING_RULES=zorabo.*=false"});
    EXPECT_THAT(timer->errorOutput(), Not(HasSubstr("notification")));
    EXPECT_THAT(timer->errorOutput(), Not(HasSubstr("stay awake")));
}

}  // namespace
}  // namespace zorabo::support
