// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated runtime's own behaviour: the timer's schedule and the wall-clock trigger in
// virtual time, a click that activates the window, the time of day, the user's drags, the
// checks' views of the error report and the sounds, and when the driver gets control.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "form_under_test.h"
#include "sim_face.h"
#include "wave_file.h"
#include "work_folder.h"

namespace zorabo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The real form on the simulated runtime, with a procedure for every event the program
// handles. What every runtime does alike is checked by the runtime contract; these are the
// simulated runtime's own: virtual time, the driver and the checks' views.
class SimRuntimeTest : public ::testing::Test, protected FormUnderTest<SimFace> {
  protected:
    SimRuntimeTest() = default;
    explicit SimRuntimeTest(SimRuntime::Options options) : FormUnderTest<SimFace>(options) {}

    SimRuntime& rt = face.runtime;
};

TEST_F(SimRuntimeTest, AClickOnAnInactiveWindowActivatesIt) {
    showAndSettle();
    rt.deactivate();
    // Coming back, the form itself takes the focus first; then the click moves it on.
    rt.click(ref("BUTTON1"));
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("BUTTON1")));
    rt.deactivate();
    rt.click(ref("TEXT1"));
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("MAINFORM")));
    EXPECT_THAT(delivered(), ElementsAre("MAINFORM_SETFOCUS", "BUTTON1_ON", "MAINFORM_SETFOCUS"));
}

TEST_F(SimRuntimeTest, TheNotificationsDefaultActionBringsTheFormBackOnceWhileItIsShown) {
    showAndSettle();
    rt.setFocus(ref("BUTTON1"));
    rt.notify(Cp932("a"));
    rt.deactivate();
    rt.withdrawNotification();
    rt.invokeNotification();  // nothing left to invoke
    EXPECT_EQ(rt.focusOwner(), std::nullopt);
    rt.notify(Cp932("b"));
    rt.notify(Cp932("c"));  // in place of the one shown
    EXPECT_THAT(rt.takeNotifications(), ElementsAre(Cp932("a"), Cp932("b"), Cp932("c")));
    EXPECT_EQ(rt.shownNotification(), Cp932("c"));
    rt.invokeNotification();
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("MAINFORM")));
    EXPECT_EQ(rt.shownNotification(), std::nullopt);
    EXPECT_THAT(delivered(), ElementsAre("MAINFORM_SETFOCUS"));
}

TEST_F(SimRuntimeTest, TimerTicksOneSecondAfterSwitchingOnAndEverySecondAfter) {
    std::vector<std::int64_t> ticks;
    also["TIMER1_TIMER"] = [this, &ticks] { ticks.push_back(rt.now()); };
    rt.wait(25);
    rt.setTimer(ref("TIMER1"), kTrue);
    for (int i = 0; i < 190; ++i) {
        rt.wait(3);
        if (i == 20) {
            rt.setTimer(ref("TIMER1"), kTrue);  // on while on: the count goes on
        }
        (void)delivered();
    }
    rt.setTimer(ref("TIMER1"), kFalse);
    EXPECT_FALSE(rt.timerOn());
    rt.wait(300);
    (void)delivered();
    // Raised at 1250, 2250, ...; delivered at the end of the loop's next 30 ms wait.
    EXPECT_THAT(ticks, ElementsAre(1270, 2260, 3250, 4270, 5260));
}

TEST_F(SimRuntimeTest, WallClockRoutineRunsEverySecondOutsideHandlers) {
    showAndSettle();
    std::vector<std::int64_t> runs;
    rt.startWallClock([this, &runs] { runs.push_back(rt.now()); });
    also["BUTTON1_ON"] = [this] {
        rt.wait(150);  // a tick inside a handler only marks it due
        EXPECT_EQ(rt.now(), 2500);
    };
    rt.wait(99);
    rt.click(ref("BUTTON1"));
    rt.wait(1);
    (void)delivered();
    for (int i = 0; i < 600; ++i) {
        rt.processMessages();  // as the key poll waits for a release
    }
    EXPECT_THAT(runs, ElementsAre(1000, 2501, 3000));
}

TEST_F(SimRuntimeTest, TimeOfDayFollowsVirtualTimeAcrossMidnight) {
    SimRuntime late(SimRuntime::Options{.launchSecondOfDay = 23 * 3600 + 59 * 60 + 59});
    EXPECT_EQ(late.timeOfDay(), Cp932("23:59:59"));
    late.wait(99);
    EXPECT_EQ(late.timeOfDay(), Cp932("23:59:59"));
    late.wait(1);
    EXPECT_EQ(late.timeOfDay(), Cp932("00:00:00"));
    late.wait(50);
    late.setClock(12 * 3600);  // set mid-second: the clock runs on from that moment
    EXPECT_EQ(late.timeOfDay(), Cp932("12:00:00"));
    late.wait(99);
    EXPECT_EQ(late.timeOfDay(), Cp932("12:00:00"));
    late.wait(1);
    EXPECT_EQ(late.timeOfDay(), Cp932("12:00:01"));
}

class SmallScreenTest : public SimRuntimeTest {
  protected:
    SmallScreenTest()
        : SimRuntimeTest(SimRuntime::Options{.screenWidth = 800, .screenHeight = 600}) {}
};

TEST_F(SmallScreenTest, TheProgramsMovesKeepTheFormOnTheScreenTheUsersNeedNot) {
    rt.moveForm(700, -20);
    EXPECT_EQ(rt.formLeft(), 800 - 303);
    EXPECT_EQ(rt.formTop(), 0);
    rt.dragForm(-40, 590);
    EXPECT_EQ(rt.formLeft(), -40);
    EXPECT_EQ(rt.formTop(), 590);
}

TEST_F(SimRuntimeTest, ErrorReportIsKeptForTheChecks) {
    rt.showErrorReport(RuntimeError(error_number::kFileAccess, "QX.INI", "起動処理"));
    ASSERT_TRUE(rt.errorReport());
    EXPECT_NE(rt.errorReport()->find("75"), std::string::npos);
    EXPECT_NE(rt.errorReport()->find("起動処理"), std::string::npos);
}

TEST_F(SimRuntimeTest, SoundsPlayForTheLengthOfTheirFileInVirtualTime) {
    const scenario::WorkFolder folder;
    writeSilentWave("DING.WAV", 300);
    const ControlRef mci1 = ref("MCI1");
    const ControlRef mci2 = ref("MCI2");
    rt.sendCommand(mci1, Cp932("open DING.WAV alias wave1"));
    rt.sendCommand(mci1, Cp932("play wave1 from 0"));
    rt.wait(29);
    rt.sendCommand(mci2, Cp932("status wave1 mode"));
    EXPECT_EQ(rt.answer(mci2), Cp932("playing"));
    EXPECT_EQ(rt.answer(mci1), Cp932());
    rt.wait(1);
    rt.sendCommand(mci1, Cp932("status wave1 mode"));
    EXPECT_NE(rt.answer(mci1), Cp932("playing"));
    EXPECT_EQ(rt.answer(mci2), Cp932("playing"));  // each device keeps its own last answer
    EXPECT_THAT(
        rt.takeSoundCommands(),
        ElementsAre(Cp932("MCI1:open DING.WAV alias wave1"), Cp932("MCI1:play wave1 from 0"),
                    Cp932("MCI2:status wave1 mode"), Cp932("MCI1:status wave1 mode")));
    EXPECT_THAT(rt.takeSoundCommands(), IsEmpty());
}

// A driver that acts at the moments of a plan and records what it saw there.
class PlannedDriver : public SimDriver {
  public:
    PlannedDriver(SimRuntime& rt, std::vector<std::int64_t> plan)
        : rt_(rt), plan_(std::move(plan)) {}

    std::int64_t resume() override {
        seen.push_back({rt_.now(), rt_.eventsQueued()});
        if (next_ == plan_.size()) {
            throw Done{};
        }
        return plan_[next_++];
    }

    struct Done {};
    std::vector<std::pair<std::int64_t, std::size_t>> seen;  // moment, events waiting

  private:
    SimRuntime& rt_;
    std::vector<std::int64_t> plan_;
    std::size_t next_ = 0;
};

TEST_F(SimRuntimeTest, DriverActsFromTheFirstWaitAtTheMomentsItAsks) {
    PlannedDriver driver(rt, {1000, 2100, 1500});
    rt.setDriver(driver);
    (void)delivered();
    rt.setTimer(ref("TIMER1"), kTrue);
    rt.processMessages();  // before the first wait the driver has not started
    const auto mainLoop = [this] {
        for (;;) {
            rt.wait(3);
        }
    };
    EXPECT_THROW(mainLoop(), PlannedDriver::Done);
    // At 1000 TIMER1's first tick is queued before the driver looks; a moment already past
    // counts as now.
    using Seen = std::pair<std::int64_t, std::size_t>;
    EXPECT_THAT(driver.seen, ElementsAre(Seen{1, 0}, Seen{1000, 1}, Seen{2100, 2}, Seen{2100, 2}));
}

}  // namespace
}  // namespace zorabo
