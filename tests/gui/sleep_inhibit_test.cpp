// SPDX-License-Identifier: GPL-3.0-or-later
// The real program asks the desktop not to suspend while a run goes, of the services there
// the first that grants, and lets go as soon as the run stops, however it stops; it holds
// nothing otherwise. The desktops' own services where they run here (gnome-session,
// xfce4-power-manager, the desktop portal with its GTK backend), stand-ins where not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "sleep_keeper.h"

namespace zorabo::support {
namespace {

using Kind = SleepKeeper::Kind;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kReason = "読書の経過時間を計っています";
constexpr const char* kAppId = "org.zorabo.Zorabo";

class SleepInhibit : public EndToEndTest<testing::TestWithParam<Kind>> {
  protected:
    void SetUp() override {
        if (const std::string missing = SleepKeeper::missing(GetParam()); !missing.empty()) {
            GTEST_SKIP() << missing << " is missing";
        }
        EndToEndTest::SetUp();
        keeper = std::make_unique<SleepKeeper>(*x, GetParam());
    }
    void TearDown() override {
        EndToEndTest::TearDown();
        if (keeper) {
            // What went over the bus, among the test artifacts.
            std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '-');
            std::ofstream(artifactFolder() / ("sleep-inhibit-" + name + "-bus.txt"))
                << keeper->busMessages();
        }
        keeper.reset();
    }

    // Starts the program; it asks nothing before its START.
    void launchKept(const std::string& settings) {
        ASSERT_NO_FATAL_FAILURE(launch(settings, keeper->environment()));
        EXPECT_THAT(keeper->held(), IsEmpty()) << "held before START";
    }
    // START, and the one inhibit it asks for is held, as the service lists it.
    void startHeld() {
        timer->press("space");
        ASSERT_TRUE(eventually([&] { return keeper->held().size() == 1; }, milliseconds(15000)))
            << timer->errorOutput() << keeper->busMessages();
        const SleepKeeper::Inhibit held = keeper->held().front();
        switch (GetParam()) {
            case Kind::Gnome:  // suspend only, with the desktop file's id
                EXPECT_EQ(held.app, kAppId);
                EXPECT_EQ(held.flags, 4u);
                EXPECT_EQ(held.reason, kReason);
                break;
            case Kind::Xfce:  // the power manager lists the application only
                EXPECT_EQ(held.app, kAppId);
                break;
            case Kind::Portal:
                EXPECT_EQ(held.flags, 4u);
                EXPECT_EQ(held.reason, kReason);
                break;
            default:
                EXPECT_EQ(held.reason, kReason);
        }
    }
    [[nodiscard]] bool eventuallyLetGo() const {
        return eventually([&] { return keeper->held().empty(); }, milliseconds(10000));
    }
    [[nodiscard]] pid_t programPid() const {
        const std::string said = x->tool({"xdotool", "getwindowpid", timer->windowId()}).text;
        return static_cast<pid_t>(std::strtol(said.c_str(), nullptr, 10));
    }

    std::unique_ptr<SleepKeeper> keeper;
};

TEST_P(SleepInhibit, IsHeldFromStartToStopAndToTheEndPage) {
    // A page of 30 s: STOP comes long before the end page, however loaded the machine.
    ASSERT_NO_FATAL_FAILURE(launchKept("100,50,1,99,30,0,\"00:00\"\r\n"));
    ASSERT_NO_FATAL_FAILURE(startHeld());
    timer->press("space");  // STOP, which has the focus; the program still runs
    EXPECT_TRUE(eventuallyLetGo()) << keeper->busMessages();
    ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));
    timer->click("BUTTON3");  // reset asks nothing
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    timer.reset();

    // A run that ends at its end page by itself lets go while the timer goes on.
    ASSERT_NO_FATAL_FAILURE(launchKept("100,50,1,2,1,0,\"00:00\"\r\n"));
    ASSERT_NO_FATAL_FAILURE(runToTheEndPage());
    EXPECT_TRUE(eventuallyLetGo()) << keeper->busMessages();
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    // Granted each time by the first service asked that grants: nothing said of the others.
    EXPECT_THAT(timer->errorOutput(), Not(HasSubstr("stay awake")));
    if (GetParam() == Kind::Xfce) {
        // The portal's GTK backend refuses there: its Response is heard and the next asked.
        EXPECT_THAT(keeper->busMessages(),
                    HasSubstr("interface=org.freedesktop.portal.Request; member=Response\n"
                              "   uint32 2"));
    }
}

TEST_P(SleepInhibit, IsLetGoOfWhenTheTimerEndsDuringARun) {
    const std::vector<std::pair<const char*, std::function<void()>>> ends = {
        {"close box", [&] { timer->press("alt+F4"); }},
        {"SIGTERM", [&] { ASSERT_EQ(kill(programPid(), SIGTERM), 0); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(launchKept("100,50,1,99,30,0,\"00:00\"\r\n"));
        ASSERT_NO_FATAL_FAILURE(startHeld());
        ASSERT_TRUE(timer->waitUntilActive());
        end();
        ASSERT_NO_FATAL_FAILURE(expectEnded(0));
        EXPECT_TRUE(eventuallyLetGo());
        EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,1,99,30,0"));
        timer.reset();
        keeper = std::make_unique<SleepKeeper>(*x, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, SleepInhibit,
                         testing::Values(Kind::Gnome, Kind::Xfce, Kind::Portal, Kind::ScreenSaver),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Kind::Gnome:
                                     return "GnomeSession";
                                 case Kind::Xfce:
                                     return "XfcePowerManager";
                                 case Kind::Portal:
                                     return "Portal";
                                 default:
                                     return "ScreenSaver";
                             }
                         });

class SleepInhibitAnswers : public EndToEndTest<> {
  protected:
    void keptBy(Kind kind) {
        if (const std::string missing = SleepKeeper::missing(kind); !missing.empty()) {
            GTEST_SKIP() << missing << " is missing";
        }
        keeper = std::make_unique<SleepKeeper>(*x, kind);
        ASSERT_NO_FATAL_FAILURE(launch("100,50,1,99,30,0,\"00:00\"\r\n", keeper->environment()));
    }
    void TearDown() override {
        EndToEndTest::TearDown();
        keeper.reset();
    }

    std::unique_ptr<SleepKeeper> keeper;
};

TEST_F(SleepInhibitAnswers, AGrantThatComesAfterStopIsLetGoOfAtOnce) {
    // A service that gives a cookie for the call, and the portal, whose request is closed.
    for (const Kind kind : {Kind::SlowScreenSaver, Kind::SlowPortal}) {
        SCOPED_TRACE(kind == Kind::SlowPortal ? "portal" : "screen saver");
        ASSERT_NO_FATAL_FAILURE(keptBy(kind));
        // START and STOP before the service answers, then START again before it answers.
        timer->press("space");
        ASSERT_TRUE(eventually([&] { return keeper->asked() == 1; }, milliseconds(15000)))
            << timer->errorOutput();
        timer->press("space");
        ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));
        timer->press("space");
        ASSERT_TRUE(eventually([&] { return keeper->asked() == 2; }, milliseconds(15000)))
            << timer->errorOutput();
        keeper->answer();
        // The first is let go of, once it is granted; the second is the run's.
        EXPECT_TRUE(
            eventually([&] { return keeper->released() == 1 && keeper->held().size() == 1; },
                       milliseconds(10000)))
            << keeper->busMessages();
        timer->press("space");
        EXPECT_TRUE(eventually([&] { return keeper->released() == 2 && keeper->held().empty(); },
                               milliseconds(10000)))
            << keeper->busMessages();
        timer->press("ctrl+q");
        ASSERT_NO_FATAL_FAILURE(expectEnded(0));
        EXPECT_EQ(keeper->asked(), 2);
        timer.reset();
    }
}

TEST_F(SleepInhibitAnswers, WhereNoneGrantsOneLineNamesEachServiceAsked) {
    ASSERT_NO_FATAL_FAILURE(keptBy(Kind::Nothing));
    // Each service refuses at once; the line comes while the run goes on.
    for (int run = 0; run < 2; ++run) {
        timer->press("space");
        ASSERT_TRUE(eventually(
            [&] {
                return timer->showsFocusOn("BUTTON2") &&
                       timer->errorOutput().find("stay awake") != std::string::npos;
            },
            milliseconds(10000)))
            << timer->errorOutput();
        timer->press("space");
        ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));
    }
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    const std::string said = timer->errorOutput();
    const std::size_t line = said.find("stay awake");
    ASSERT_NE(line, std::string::npos) << said;
    EXPECT_EQ(said.find("stay awake", line + 1), std::string::npos) << said;
    const std::string first =
        said.substr(said.rfind('\n', line) + 1, said.find('\n', line) - said.rfind('\n', line) - 1);
    EXPECT_THAT(first, AllOf(HasSubstr("org.gnome.SessionManager: "),
                             HasSubstr("org.freedesktop.portal.Inhibit: "),
                             HasSubstr("org.freedesktop.PowerManagement.Inhibit: "),
                             HasSubstr("org.freedesktop.ScreenSaver: ")));
}

}  // namespace
}  // namespace zorabo::support
