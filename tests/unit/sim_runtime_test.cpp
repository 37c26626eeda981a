// The simulated runtime behaves as the real window would: the timer's schedule, the queue
// limit, the focus events, the wall-clock trigger, the ways the program ends, and when the
// driver gets control.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/sim/sim_runtime.h"
#include "runtime/sim/wave_file.h"
#include "text/unicode.h"
#include "ui/main_form.h"
#include "work_folder.h"

namespace zorabo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The real form, with a procedure for every event the program handles; each records its name.
class SimRuntimeTest : public ::testing::Test {
  protected:
    SimRuntimeTest() : SimRuntimeTest(SimRuntime::Options{}) {}
    explicit SimRuntimeTest(SimRuntime::Options options) : rt(options) {
        ProcedureTable procedures;
        for (const char* name :
             {"MAINFORM_START", "MAINFORM_SETFOCUS", "MAINFORM_END", "EDIT1_KILLFOCUS",
              "EDIT2_KILLFOCUS", "EDIT3_KILLFOCUS", "BUTTON1_ON", "BUTTON2_ON", "BUTTON3_ON",
              "CHECK1_ON", "TIMER1_TIMER"}) {
            procedures[name] = [this, name] {
                ran.push_back(name);
                if (const auto extra = also.find(name); extra != also.end()) {
                    extra->second();
                }
            };
        }
        rt.load(mainForm(), std::move(procedures));
    }

    ControlRef ref(std::string_view name) const { return rt.find(name); }

    // Runs every waiting event and gives the procedures that ran, oldest first.
    std::vector<std::string> deliverAll() {
        ran.clear();
        while (rt.eventsWaiting()) {
            rt.deliverEvent();
        }
        return ran;
    }

    // The form shown and its START and SETFOCUS delivered, as after start-up.
    void showAndSettle() {
        rt.showForm();
        (void)deliverAll();
        ran.clear();
    }

    SimRuntime rt;
    std::vector<std::string> ran;
    std::map<std::string, std::function<void()>> also;  // more work for a procedure
};

TEST_F(SimRuntimeTest, BuildsTheFormHiddenWithItsTextsAndQueuesStart) {
    EXPECT_FALSE(rt.visible());
    EXPECT_EQ(toUtf8(rt.text(ref("TEXT3"))), "経過時間");
    EXPECT_EQ(toUtf8(rt.text(ref("MAINFORM"))), "Zorabo");
    EXPECT_EQ(rt.enabled(ref("EDIT1")), kTrue);
    EXPECT_EQ(rt.value(ref("CHECK1")), 0);
    EXPECT_EQ(rt.focusWindow(), WindowHandle{});
    EXPECT_EQ(rt.formLeft(), 377);
    EXPECT_EQ(rt.formTop(), 221);
    EXPECT_THAT(deliverAll(), ElementsAre("MAINFORM_START"));
}

TEST_F(SimRuntimeTest, GivesEveryWindowItsOwnNonZeroHandle) {
    std::set<std::uint32_t> handles{rt.handle(ref("MAINFORM")).value};
    for (const ControlRow& row : mainForm().controls) {
        handles.insert(rt.handle(ref(row.name)).value);
    }
    EXPECT_EQ(handles.size(), mainForm().controls.size() + 1);
    EXPECT_FALSE(handles.contains(0));
}

TEST_F(SimRuntimeTest, RefusesWhatTheWindowCannotTake) {
    const auto number = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const RuntimeError& error) {
            return error.number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { (void)rt.find("EDIT9"); }), error_number::kNoSuchControl);
    EXPECT_EQ(number([&] { rt.setEnabled(ref("EDIT1"), 1); }), error_number::kInvalidValue);
    EXPECT_EQ(number([&] { rt.setValue(ref("CHECK1"), 3); }), error_number::kInvalidValue);
    EXPECT_EQ(number([&] { rt.setValue(ref("CHECK1"), -1); }), error_number::kInvalidValue);
    EXPECT_EQ(number([&] { rt.setTimer(ref("TIMER1"), 1); }), error_number::kInvalidValue);
    EXPECT_EQ(number([&] { rt.setValue(ref("CHECK1"), 2); }), 0);
    EXPECT_EQ(number([&] { (void)rt.text(ControlRef{}); }), error_number::kInvalidCall);
}

TEST_F(SimRuntimeTest, ShowingTheFormGivesItTheFocusAfterStart) {
    rt.showForm();
    EXPECT_TRUE(rt.visible());
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("MAINFORM")));
    EXPECT_THAT(deliverAll(), ElementsAre("MAINFORM_START", "MAINFORM_SETFOCUS"));
}

TEST_F(SimRuntimeTest, ProgramFocusRequestsRaiseOnlyTheWindowsFocusEvents) {
    showAndSettle();
    rt.setFocus(ref("EDIT1"));
    rt.setFocus(ref("EDIT1"));    // already there: nothing
    rt.setFocus(ref("BUTTON1"));  // EDIT1 loses it
    rt.setFocus(ref("TEXT1"));    // a label cannot take it
    rt.setEnabled(ref("BUTTON3"), kFalse);
    rt.setFocus(ref("BUTTON3"));  // nor a disabled control
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("BUTTON1")));
    rt.setFocus(ref("MAINFORM"));
    EXPECT_THAT(deliverAll(), ElementsAre("EDIT1_KILLFOCUS", "MAINFORM_SETFOCUS"));
    rt.setText(ref("EDIT2"), Cp932("7"));
    rt.setValue(ref("CHECK1"), 1);
    EXPECT_THAT(deliverAll(), IsEmpty());
}

TEST_F(SimRuntimeTest, DisablingTheFocusedControlLeavesTheFocusOnIt) {
    showAndSettle();
    rt.setFocus(ref("BUTTON1"));
    rt.setEnabled(ref("BUTTON1"), kFalse);
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("BUTTON1")));
}

TEST_F(SimRuntimeTest, AClickTakesTheFocusFirstThenRaisesOn) {
    showAndSettle();
    rt.setFocus(ref("EDIT3"));
    also["CHECK1_ON"] = [this] { EXPECT_EQ(rt.value(ref("CHECK1")), 1); };
    rt.click(ref("CHECK1"));
    rt.click(ref("BUTTON2"));
    EXPECT_THAT(deliverAll(), ElementsAre("EDIT3_KILLFOCUS", "CHECK1_ON", "BUTTON2_ON"));
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("BUTTON2")));
    rt.click(ref("CHECK1"));
    EXPECT_EQ(rt.value(ref("CHECK1")), 0);
}

TEST_F(SimRuntimeTest, AClickOnALabelOrADisabledControlDoesNothing) {
    showAndSettle();
    rt.setFocus(ref("EDIT1"));
    rt.setEnabled(ref("BUTTON2"), kFalse);
    rt.setEnabled(ref("CHECK1"), kFalse);
    rt.click(ref("BUTTON2"));
    rt.click(ref("CHECK1"));
    rt.click(ref("TEXT2"));
    EXPECT_THAT(deliverAll(), IsEmpty());
    EXPECT_EQ(rt.value(ref("CHECK1")), 0);
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("EDIT1")));
}

TEST_F(SimRuntimeTest, TypingKeepsOnlyDigitsAndPastingKeepsEverything) {
    showAndSettle();
    rt.type(ref("EDIT1"), *toCp932("1a2 ３-4"));
    EXPECT_EQ(rt.text(ref("EDIT1")), Cp932("124"));
    rt.paste(ref("EDIT2"), *toCp932("1a2 ３"));
    EXPECT_EQ(toUtf8(rt.text(ref("EDIT2"))), "1a2 ３");
    std::string tooLong;
    for (int i = 0; i < 40000; ++i) {
        tooLong += "\x82\x50";  // a full-width digit: one character of two bytes
    }
    rt.paste(ref("EDIT2"), Cp932(tooLong));
    EXPECT_EQ(rt.text(ref("EDIT2")).size(), 2u * 32767);
    EXPECT_THAT(deliverAll(), ElementsAre("EDIT1_KILLFOCUS"));
    rt.setEnabled(ref("EDIT3"), kFalse);
    rt.type(ref("EDIT3"), Cp932("99"));
    EXPECT_EQ(rt.text(ref("EDIT3")), Cp932("10"));
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("EDIT2")));
}

TEST_F(SimRuntimeTest, LeavingAndComingBackMovesTheFocusAsTheWindowDoes) {
    showAndSettle();
    rt.setFocus(ref("EDIT2"));
    rt.deactivate();
    EXPECT_EQ(rt.focusWindow(), WindowHandle{});
    rt.setFocus(ref("BUTTON1"));  // an inactive program cannot take the focus back
    EXPECT_EQ(rt.focusWindow(), WindowHandle{});
    EXPECT_THAT(deliverAll(), ElementsAre("EDIT2_KILLFOCUS"));
    rt.activate();
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("MAINFORM")));
    EXPECT_THAT(deliverAll(), ElementsAre("MAINFORM_SETFOCUS"));
}

TEST_F(SimRuntimeTest, AClickOnAnInactiveWindowActivatesIt) {
    showAndSettle();
    rt.deactivate();
    // Coming back, the form itself takes the focus first; then the click moves it on.
    rt.click(ref("BUTTON1"));
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("BUTTON1")));
    rt.deactivate();
    rt.click(ref("TEXT1"));
    EXPECT_EQ(rt.focusWindow(), rt.handle(ref("MAINFORM")));
    EXPECT_THAT(deliverAll(), ElementsAre("MAINFORM_SETFOCUS", "BUTTON1_ON", "MAINFORM_SETFOCUS"));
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
        (void)deliverAll();
    }
    rt.setTimer(ref("TIMER1"), kFalse);
    EXPECT_FALSE(rt.timerOn());
    rt.wait(300);
    (void)deliverAll();
    // Raised at 1250, 2250, ...; delivered at the end of the loop's next 30 ms wait.
    EXPECT_THAT(ticks, ElementsAre(1270, 2260, 3250, 4270, 5260));
}

TEST_F(SimRuntimeTest, QueueKeepsAtMost64Events) {
    also["MAINFORM_START"] = [this] { rt.setTimer(ref("TIMER1"), kTrue); };
    (void)deliverAll();
    rt.wait(7000);  // 70 ticks, none delivered
    EXPECT_EQ(rt.eventsQueued(), EventQueue::kCapacity);
    rt.click(ref("BUTTON1"));  // lost as well
    const std::vector<std::string> delivered = deliverAll();
    EXPECT_EQ(delivered.size(), EventQueue::kCapacity);
    EXPECT_EQ(std::count(delivered.begin(), delivered.end(), "BUTTON1_ON"), 0);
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
    (void)deliverAll();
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

TEST_F(SimRuntimeTest, ClosingRunsEndWhileTheFormExistsThenEndsAtTheNextMessages) {
    showAndSettle();
    also["MAINFORM_END"] = [this] {
        EXPECT_TRUE(rt.visible());
        EXPECT_EQ(rt.text(ref("EDIT1")), Cp932("12"));
    };
    rt.click(ref("BUTTON1"));
    rt.close();
    EXPECT_THAT(ran, ElementsAre("MAINFORM_END"));
    EXPECT_FALSE(rt.visible());
    EXPECT_FALSE(rt.eventsWaiting());  // the click's ON went with the form
    try {
        rt.wait(3);
        ADD_FAILURE() << "the program went on after its window was closed";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
}

TEST_F(SimRuntimeTest, AnErrorInEndComesOutAtTheNextMessages) {
    also["MAINFORM_END"] = [] { throw RuntimeError(error_number::kFileAccess, "cannot write"); };
    rt.close();
    try {
        rt.processMessages();
        ADD_FAILURE() << "the error of MAINFORM_END was lost";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), error_number::kFileAccess);
        EXPECT_EQ(error.position(), "MAINFORM_END");
    }
}

TEST_F(SimRuntimeTest, EndingTheProgramClosesTheFormWithoutEnd) {
    showAndSettle();
    EXPECT_THROW(rt.endProgram(), ProgramEnd);
    EXPECT_THAT(ran, IsEmpty());
    EXPECT_FALSE(rt.visible());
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
    (void)deliverAll();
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
