// SPDX-License-Identifier: GPL-3.0-or-later
// The real program asks the desktop not to suspend on idle while a run goes, through the
// desktop portal or, where none answers, the screen saver, and lets go as soon as the run
// stops, however it stops; it holds nothing otherwise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "sleep_keeper.h"

namespace zorabo::support {
namespace {

using Kind = SleepKeeper::Kind;
using ::testing::ElementsAre;
using ::testing::Field;

constexpr const char* kReason = "読書の経過時間を計っています";

class SleepInhibit : public EndToEndTest<testing::TestWithParam<Kind>> {
  protected:
    void SetUp() override {
        if (!SleepKeeper::available(GetParam())) {
            GTEST_SKIP() << "the desktop portal, its GTK backend or Python's Gio is missing";
        }
        EndToEndTest::SetUp();
        keeper = std::make_unique<SleepKeeper>(*x, GetParam());
    }
    void TearDown() override {
        EndToEndTest::TearDown();
        keeper.reset();
    }

    // Starts the program; it asks nothing before its START.
    void launchKept(const std::string& settings) {
        const std::size_t before = keeper->asked().size();
        ASSERT_NO_FATAL_FAILURE(launch(settings, keeper->environment()));
        EXPECT_EQ(keeper->asked().size(), before) << "asked before START";
    }
    // START, and the inhibit it asks for is held: suspend only, through the portal.
    void startHeld() {
        timer->press("space");
        ASSERT_TRUE(eventually([&] { return keeper->held() == 1; }, milliseconds(15000)))
            << timer->errorOutput();
        const SleepKeeper::Inhibit last = keeper->asked().back();
        EXPECT_EQ(last.flags, GetParam() == Kind::Portal ? 4u : 0u);
        EXPECT_EQ(last.reason, kReason);
    }
    [[nodiscard]] bool eventuallyLetGo(int released) const {
        return eventually([&] { return keeper->held() == 0 && keeper->released() == released; },
                          milliseconds(10000));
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
    timer->press("space");  // STOP, which has the focus
    EXPECT_TRUE(eventuallyLetGo(1));
    ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));
    timer->click("BUTTON3");  // reset asks nothing
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    timer.reset();

    // A run that ends at its end page by itself lets go while the timer goes on.
    ASSERT_NO_FATAL_FAILURE(launchKept("100,50,1,2,1,0,\"00:00\"\r\n"));
    ASSERT_NO_FATAL_FAILURE(runToTheEndPage());
    EXPECT_TRUE(eventuallyLetGo(2));
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    EXPECT_EQ(keeper->held(), 0);
    EXPECT_THAT(keeper->asked(), ElementsAre(Field(&SleepKeeper::Inhibit::reason, kReason),
                                             Field(&SleepKeeper::Inhibit::reason, kReason)));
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
        EXPECT_TRUE(eventually([&] { return keeper->held() == 0; }, milliseconds(10000)));
        EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,1,99,30,0"));
        timer.reset();
        keeper = std::make_unique<SleepKeeper>(*x, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, SleepInhibit, testing::Values(Kind::Portal, Kind::ScreenSaver),
                         [](const auto& info) {
                             return info.param == Kind::Portal ? "Portal" : "ScreenSaver";
                         });

}  // namespace
}  // namespace zorabo::support
