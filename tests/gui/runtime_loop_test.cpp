#include <QPushButton>
#include <QTimer>
#include <chrono>

#include "runtime_fixture.h"

namespace zorabo {
namespace {

using Calls = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST_F(RuntimeTest, ClosingTheWindowRunsEndAtOnceAndOnceThenTheProgramEnds) {
    showAndSettle();
    int leftSeen = -1;
    also["MAINFORM_END"] = [&] { leftSeen = runtime.formLeft(); };
    runtime.window()->close();
    EXPECT_EQ(calls, Calls{"MAINFORM_END"});
    EXPECT_EQ(leftSeen, runtime.window()->x());
    runtime.window()->close();
    EXPECT_EQ(calls, Calls{"MAINFORM_END"});
    try {
        runtime.wait(3);
        ADD_FAILURE() << "the program went on after its window was closed";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
}

TEST_F(RuntimeTest, AnErrorOfEndIsThrownOutsideQtsEventProcessing) {
    showAndSettle();
    also["MAINFORM_END"] = [] {
        throw RuntimeError(error_number::kFileAccess, "QX.INI cannot be written");
    };
    runtime.window()->close();
    try {
        runtime.processMessages();
        ADD_FAILURE() << "the error of MAINFORM_END was lost";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), error_number::kFileAccess);
        EXPECT_EQ(error.position(), "MAINFORM_END");
    }
}

TEST_F(RuntimeTest, EndingTheProgramClosesTheWindowWithoutEnd) {
    showAndSettle();
    try {
        runtime.endProgram();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_FALSE(runtime.window()->isVisible());
    EXPECT_EQ(calls, Calls{});
}

TEST_F(RuntimeTest, WaitingQueuesEventsButNeverDeliversThem) {
    showAndSettle();
    QTimer::singleShot(0, [this] { qobject_cast<QPushButton*>(widget("BUTTON1"))->click(); });
    runtime.wait(3);
    EXPECT_EQ(calls, Calls{});
    EXPECT_TRUE(runtime.eventsWaiting());
}

TEST_F(RuntimeTest, AWaitLastsItsTimeAndBeyondItUntilThereIsSomethingToDo) {
    showAndSettle();
    runtime.wait(3);  // a pass that polls the keys sees where the focus is
    // Something to do already: the wait lasts its 30 ms.
    qobject_cast<QPushButton*>(widget("BUTTON1"))->click();
    auto start = Clock::now();
    runtime.wait(3);
    EXPECT_GE(since(start), milliseconds(30));
    runtime.deliverEvent();
    // Nothing to do: the wait goes on until the click 300 ms later.
    QTimer::singleShot(300, [this] { qobject_cast<QPushButton*>(widget("BUTTON2"))->click(); });
    start = Clock::now();
    runtime.wait(3);
    EXPECT_GE(since(start), milliseconds(300));
    EXPECT_TRUE(runtime.eventsWaiting());
}

TEST_F(RuntimeTest, AFocusMovedWhileAnEventWaitsIsStillFoundByTheNextKeyPoll) {
    // A pass that delivers an event polls no keys: the focus its handler moved must still
    // wake the pass after it, or the key poll would never learn where the focus went.
    showAndSettle();
    runtime.setFocus(runtime.find("BUTTON1"));
    runtime.wait(3);  // a pass that polls: the focus on START is known
    ASSERT_FALSE(runtime.eventsWaiting());
    qobject_cast<QPushButton*>(widget("BUTTON3"))->click();
    qobject_cast<QPushButton*>(widget("BUTTON1"))->click();
    runtime.wait(3);
    also["BUTTON3_ON"] = [this] { runtime.setFocus(runtime.find("EDIT1")); };
    runtime.deliverEvent();
    runtime.wait(3);
    runtime.deliverEvent();
    ASSERT_FALSE(runtime.eventsWaiting());
    // Nothing else happens: the next wait must still end after its 30 ms.
    const auto start = Clock::now();
    QTimer::singleShot(1500, [] {});
    runtime.wait(3);
    EXPECT_LT(since(start), milliseconds(1000));
}

TEST_F(RuntimeTest, TheTimerTicksOneSecondAfterItWasSwitchedOn) {
    showAndSettle();
    const ControlRef timer = runtime.find("TIMER1");
    runtime.setTimer(timer, kTrue);
    const auto on = Clock::now();
    while (since(on) < milliseconds(900)) {
        runtime.processMessages();
    }
    EXPECT_EQ(delivered(), Calls{});
    while (since(on) < milliseconds(1150)) {
        runtime.processMessages();
    }
    EXPECT_EQ(delivered(), Calls{"TIMER1_TIMER"});
    runtime.setTimer(timer, kFalse);
    while (since(on) < milliseconds(2150)) {
        runtime.processMessages();
    }
    EXPECT_EQ(delivered(), Calls{});
}

TEST_F(RuntimeTest, TheWallClockRoutineRunsWhileWaitingButNeverInsideAHandler) {
    showAndSettle();
    int runs = 0;
    runtime.startWallClock([&] { ++runs; });
    // A handler that keeps processing messages for longer than the trigger's second.
    also["BUTTON1_ON"] = [&] {
        const auto start = Clock::now();
        while (since(start) < milliseconds(1100)) {
            runtime.processMessages();
        }
    };
    qobject_cast<QPushButton*>(widget("BUTTON1"))->click();
    runtime.deliverEvent();
    EXPECT_EQ(runs, 0);
    // The trigger went due during the handler: the routine runs at the next wait.
    runtime.wait(3);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace zorabo
