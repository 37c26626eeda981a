// SPDX-License-Identifier: GPL-3.0-or-later
// What every forms runtime must do, the same on the real window and on the simulated one:
// the scenario scripts run on the simulated runtime, so their proof holds for the real
// window only as far as the two behave alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "form_under_test.h"
#include "qt_face.h"
#include "sim_face.h"
#include "text/unicode.h"

namespace zorabo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test below runs once for every runtime in Faces. FormUnderTest is a base that depends on
// Face, so its members (face, ref, delivered, calls, also) are found only through this->.
template <typename Face>
class RuntimeContract : public testing::Test, public FormUnderTest<Face> {
  protected:
    auto& rt() { return this->face.runtime; }
};

struct FaceNames {
    template <typename Face>
    static std::string GetName(int) {
        // GoogleTest puts this into the suite's name, as in RuntimeContract/Sim. Whatever is not
        // SimFace is called Qt, so a third face in the list needs a branch of its own.
        return std::is_same_v<Face, SimFace> ? "Sim" : "Qt";
    }
};
using Faces = testing::Types<SimFace, QtFace>;
TYPED_TEST_SUITE(RuntimeContract, Faces, FaceNames);

// The form is never shown here, so the start event has to be queued by building the form alone,
// and no window may hold the focus yet.
TYPED_TEST(RuntimeContract, BuildsTheFormHiddenWithItsTextsAndQueuesStartFirst) {
    EXPECT_FALSE(this->face.visible());
    EXPECT_EQ(toUtf8(this->rt().text(this->ref("TEXT3"))), "経過時間");
    EXPECT_EQ(toUtf8(this->rt().text(this->ref("MAINFORM"))), "Zorabo");
    EXPECT_EQ(this->rt().enabled(this->ref("EDIT1")), kTrue);
    EXPECT_EQ(this->rt().value(this->ref("CHECK1")), 0);
    EXPECT_EQ(this->rt().focusWindow(), WindowHandle{});
    EXPECT_EQ(this->rt().formLeft(), 377);
    EXPECT_EQ(this->rt().formTop(), 221);
    EXPECT_THAT(this->delivered(), ElementsAre("MAINFORM_START"));
}

TYPED_TEST(RuntimeContract, GivesEveryWindowItsOwnNonZeroHandle) {
    // The set starts with the form's own handle, so its final size is the number of controls plus
    // one only if no two handles are equal; a shared handle would make it smaller.
    std::set<std::uint32_t> handles{this->rt().handle(this->ref("MAINFORM")).value};
    for (const ControlRow& row : mainForm().controls) {
        handles.insert(this->rt().handle(this->ref(row.name)).value);
    }
    EXPECT_EQ(handles.size(), mainForm().controls.size() + 1);
    EXPECT_FALSE(handles.contains(0));
}

TYPED_TEST(RuntimeContract, TextsRoundTripThroughCodePage932) {
    const ControlRef field = this->ref("EDIT1");
    // Given as bytes rather than through toCp932(), so that no conversion takes part in the
    // comparison.
    const Cp932 pageTwelve("\x82\x50\x82\x51");  // "１２"
    this->rt().setText(field, pageTwelve);
    EXPECT_EQ(this->rt().text(field), pageTwelve);
    this->rt().setText(this->ref("MAINFORM"), Cp932("Zorabo 2"));
    EXPECT_EQ(this->rt().text(this->ref("MAINFORM")), Cp932("Zorabo 2"));
}

TYPED_TEST(RuntimeContract, RefusesWhatTheWindowCannotTakeWithTheErrorsNumber) {
    auto& rt = this->rt();
    const ControlRef timer = this->ref("TIMER1");
    // Each row is one call and the error number it must raise. A switch takes kTrue or kFalse and
    // refuses 1, so kTrue cannot be replaced by 1. The check box takes 0 to 2: the rows for -1 and
    // 3 lie just outside that range, and the row for 2 lies on its edge and must pass.
    const struct {
        const char* what;
        std::function<void()> call;
        int number;  // 0: no error
    } cases[] = {
        {"unknown control", [&] { (void)rt.find("EDIT9"); }, error_number::kNoSuchControl},
        {"unbound reference", [&] { rt.setFocus(ControlRef{}); }, error_number::kInvalidCall},
        {"text of no control", [&] { (void)rt.text(ControlRef{99}); }, error_number::kInvalidCall},
        {"enabled 1", [&] { rt.setEnabled(this->ref("EDIT1"), 1); }, error_number::kInvalidValue},
        {"check value 3", [&] { rt.setValue(this->ref("CHECK1"), 3); },
         error_number::kInvalidValue},
        {"check value -1", [&] { rt.setValue(this->ref("CHECK1"), -1); },
         error_number::kInvalidValue},
        {"check value 2", [&] { rt.setValue(this->ref("CHECK1"), 2); }, 0},
        {"value of a button", [&] { (void)rt.value(this->ref("BUTTON1")); },
         error_number::kInvalidCall},
        {"timer 1", [&] { rt.setTimer(timer, 1); }, error_number::kInvalidValue},
        {"timer on a label", [&] { rt.setTimer(this->ref("TEXT1"), kTrue); },
         error_number::kInvalidCall},
        {"text of a timer", [&] { rt.setText(timer, Cp932("x")); }, error_number::kInvalidCall},
        {"enabled of a sound device", [&] { (void)rt.enabled(this->ref("MCI1")); },
         error_number::kInvalidCall},
        {"sound command to a label", [&] { rt.sendCommand(this->ref("TEXT1"), Cp932("stop")); },
         error_number::kInvalidCall},
    };
    for (const auto& c : cases) {
        // Reset for each case, so that a call which raises nothing reads as 0 and not as the
        // number of the case before. Only RuntimeError is turned into a number; another exception
        // ends the test as a failure.
        int number = 0;
        try {
            c.call();
        } catch (const RuntimeError& error) {
            number = error.number();
        }
        EXPECT_EQ(number, c.number) << c.what;
    }
}

TYPED_TEST(RuntimeContract, ShowingTheFormGivesItTheFocusAfterStart) {
    this->face.show();
    EXPECT_TRUE(this->face.visible());
    EXPECT_EQ(this->rt().focusWindow(), this->rt().handle(this->ref("MAINFORM")));
    // Showing the form queues its focus event behind the start event, which was still waiting.
    EXPECT_THAT(this->delivered(), ElementsAre("MAINFORM_START", "MAINFORM_SETFOCUS"));
}

TYPED_TEST(RuntimeContract, WhatTheProgramDoesToControlsRaisesNoEvent) {
    this->showAndSettle();
    auto& rt = this->rt();
    rt.setText(this->ref("EDIT1"), Cp932("7"));
    rt.setText(this->ref("TEXT1"), Cp932("x"));
    rt.setEnabled(this->ref("BUTTON2"), kFalse);
    rt.setEnabled(this->ref("EDIT2"), kFalse);
    // Goes to 1 and back to 0, so both calls really change the box. The same changes made by a
    // click would raise CHECK1_ON.
    rt.setValue(this->ref("CHECK1"), 1);
    rt.setValue(this->ref("CHECK1"), 0);
    rt.setTimer(this->ref("TIMER1"), kTrue);
    rt.setTimer(this->ref("TIMER1"), kFalse);
    EXPECT_THAT(this->delivered(), IsEmpty());
    EXPECT_EQ(rt.enabled(this->ref("BUTTON2")), kFalse);
    EXPECT_EQ(rt.enabled(this->ref("BUTTON1")), kTrue);
}

TYPED_TEST(RuntimeContract, ANotificationTheDesktopCannotShowChangesNothingOnTheForm) {
    this->showAndSettle();
    auto& rt = this->rt();
    rt.setFocus(this->ref("BUTTON1"));
    // Long enough for an answer of the bus to come in and be taken.
    rt.notify(Cp932("Zorabo"));
    this->letPass(100);
    rt.notify(Cp932("Zorabo 2"));
    rt.withdrawNotification();
    this->letPass(100);
    // An answer or a failure from the desktop must not surface as an event, move the focus off
    // BUTTON1 or touch the texts the form was built with.
    EXPECT_THAT(this->delivered(), IsEmpty());
    EXPECT_EQ(rt.focusWindow(), rt.handle(this->ref("BUTTON1")));
    EXPECT_EQ(toUtf8(rt.text(this->ref("TEXT1"))), "００:００:００");
    EXPECT_EQ(toUtf8(rt.text(this->ref("MAINFORM"))), "Zorabo");
}

TYPED_TEST(RuntimeContract, FocusRequestsRaiseOnlyTheWindowsFocusEvents) {
    this->showAndSettle();
    auto& rt = this->rt();
    rt.setFocus(this->ref("EDIT1"));
    rt.setFocus(this->ref("EDIT1"));    // already there: nothing
    rt.setFocus(this->ref("BUTTON1"));  // EDIT1 loses it
    rt.setFocus(this->ref("TEXT1"));    // a label cannot take it
    rt.setEnabled(this->ref("BUTTON3"), kFalse);
    rt.setFocus(this->ref("BUTTON3"));  // nor a disabled control
    rt.setFocus(this->ref("TIMER1"));   // nor a control without a window
    EXPECT_EQ(rt.focusWindow(), rt.handle(this->ref("BUTTON1")));
    rt.setFocus(this->ref("MAINFORM"));
    EXPECT_EQ(rt.focusWindow(), rt.handle(this->ref("MAINFORM")));
    // Of all the moves above only two show. EDIT1 raises nothing when it gains the focus, but does
    // when BUTTON1 takes it; BUTTON1 raises nothing either way; the form raises its event when it
    // gets the focus back. The three refused requests leave no trace.
    EXPECT_THAT(this->delivered(), ElementsAre("EDIT1_KILLFOCUS", "MAINFORM_SETFOCUS"));
}

TYPED_TEST(RuntimeContract, DisablingTheFocusedControlLeavesTheFocusOnIt) {
    this->showAndSettle();
    this->rt().setFocus(this->ref("BUTTON1"));
    this->rt().setEnabled(this->ref("BUTTON1"), kFalse);
    // Lets a focus change that a runtime makes late happen before the check, so that it would be
    // noticed.
    this->face.settle();
    EXPECT_EQ(this->rt().focusWindow(), this->rt().handle(this->ref("BUTTON1")));
}

TYPED_TEST(RuntimeContract, AClickTakesTheFocusFirstThenRaisesOnWithTheBoxToggled) {
    this->showAndSettle();
    auto& rt = this->rt();
    rt.setFocus(this->ref("EDIT3"));
    // No check box value is -1, so a handler that never ran cannot pass for one that saw 0 or 1.
    Integer seen = -1;
    // Runs while the event is being delivered, so it reads the value the program's own handler
    // would find: already toggled.
    this->also["CHECK1_ON"] = [&] { seen = rt.value(this->ref("CHECK1")); };
    this->face.click(this->ref("CHECK1"));
    this->face.click(this->ref("BUTTON2"));
    EXPECT_THAT(this->delivered(), ElementsAre("EDIT3_KILLFOCUS", "CHECK1_ON", "BUTTON2_ON"));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(rt.focusWindow(), rt.handle(this->ref("BUTTON2")));
    this->face.click(this->ref("CHECK1"));
    // No KILLFOCUS this time: the focus came from BUTTON2, and a button loses it silently. The
    // hook is still in place and now sees the box go from 1 back to 0.
    EXPECT_THAT(this->delivered(), ElementsAre("CHECK1_ON"));
    EXPECT_EQ(seen, 0);
}

TYPED_TEST(RuntimeContract, AClickOnALabelOrADisabledControlDoesNothing) {
    this->showAndSettle();
    auto& rt = this->rt();
    rt.setFocus(this->ref("EDIT1"));
    rt.setEnabled(this->ref("BUTTON2"), kFalse);
    rt.setEnabled(this->ref("CHECK1"), kFalse);
    this->face.click(this->ref("BUTTON2"));
    this->face.click(this->ref("CHECK1"));
    this->face.click(this->ref("TEXT2"));
    EXPECT_THAT(this->delivered(), IsEmpty());
    EXPECT_EQ(rt.value(this->ref("CHECK1")), 0);
    // A refused click does not even move the focus, so EDIT1 raises no KILLFOCUS either.
    EXPECT_EQ(rt.focusWindow(), rt.handle(this->ref("EDIT1")));
}

TYPED_TEST(RuntimeContract, TypingKeepsOnlyDigitsAndPastingKeepsEverything) {
    this->showAndSettle();
    auto& rt = this->rt();
    this->face.type(this->ref("EDIT1"), *toCp932("1a2 ３-4"));
    // The letter, the space, the full-width digit and the minus sign are all dropped; only the
    // ASCII digits 1, 2 and 4 stay.
    EXPECT_EQ(rt.text(this->ref("EDIT1")), Cp932("124"));
    this->face.paste(this->ref("EDIT2"), *toCp932("1a2 ３"));
    EXPECT_EQ(toUtf8(rt.text(this->ref("EDIT2"))), "1a2 ３");
    std::string tooLong;
    for (int i = 0; i < 40000; ++i) {
        tooLong += "\x82\x50";  // a full-width digit: one character of two bytes
    }
    this->face.paste(this->ref("EDIT2"), Cp932(tooLong));
    // The limit counts characters, not bytes: 40000 characters of two bytes are cut to 32767,
    // which makes 65534 bytes. The exact size also shows that pasting replaced the earlier text,
    // since its one-byte characters would have made the total smaller.
    EXPECT_EQ(rt.text(this->ref("EDIT2")).size(), 2u * 32767);
    // Typing gave EDIT1 the focus and pasting moved it to EDIT2, hence the one event. The second
    // paste found the focus already there.
    EXPECT_THAT(this->delivered(), ElementsAre("EDIT1_KILLFOCUS"));
    rt.setEnabled(this->ref("EDIT3"), kFalse);
    this->face.type(this->ref("EDIT3"), Cp932("99"));
    // A disabled field keeps the text it was built with, and typing at it leaves the focus on
    // EDIT2.
    EXPECT_EQ(rt.text(this->ref("EDIT3")), Cp932("10"));
    EXPECT_EQ(rt.focusWindow(), rt.handle(this->ref("EDIT2")));
}

TYPED_TEST(RuntimeContract, LeavingAndComingBackMovesTheFocusAsTheWindowDoes) {
    this->showAndSettle();
    auto& rt = this->rt();
    rt.setFocus(this->ref("EDIT2"));
    this->face.deactivate();
    EXPECT_EQ(rt.focusWindow(), WindowHandle{});
    // The request is dropped, not remembered: after activate() below, the form has the focus and
    // not BUTTON1.
    rt.setFocus(this->ref("BUTTON1"));  // an inactive program cannot take the focus back
    EXPECT_EQ(rt.focusWindow(), WindowHandle{});
    EXPECT_THAT(this->delivered(), ElementsAre("EDIT2_KILLFOCUS"));
    this->face.activate();
    // Coming back, the form itself takes the focus, not the control that had it.
    EXPECT_EQ(rt.focusWindow(), rt.handle(this->ref("MAINFORM")));
    EXPECT_THAT(this->delivered(), ElementsAre("MAINFORM_SETFOCUS"));
}

TYPED_TEST(RuntimeContract, TheQueueKeepsAtMost64Events) {
    this->showAndSettle();
    // Six clicks more than fit, with no delivery in between, so the surplus must be dropped
    // without an error and without pushing the count above the capacity.
    for (std::size_t i = 0; i < EventQueue::kCapacity + 6; ++i) {
        this->face.click(this->ref("BUTTON1"));
    }
    this->face.settle();
    EXPECT_EQ(this->rt().eventsQueued(), EventQueue::kCapacity);
    EXPECT_EQ(this->delivered().size(), EventQueue::kCapacity);
}

TYPED_TEST(RuntimeContract, WaitingQueuesEventsButNeverDeliversThem) {
    this->showAndSettle();
    this->face.clickDuringNextWait(this->ref("BUTTON1"));
    this->rt().wait(3);
    // Looks at calls directly, because delivered() would itself deliver the waiting click and hide
    // whether wait() had done so.
    EXPECT_THAT(this->calls, IsEmpty());
    EXPECT_TRUE(this->rt().eventsWaiting());
    EXPECT_THAT(this->delivered(), ElementsAre("BUTTON1_ON"));
}

TYPED_TEST(RuntimeContract, TheTimerTicksOneSecondAfterItWasSwitchedOnAndNotAfterOff) {
    this->showAndSettle();
    const ControlRef timer = this->ref("TIMER1");
    this->rt().setTimer(timer, kTrue);
    this->letPass(900);
    EXPECT_THAT(this->delivered(), IsEmpty());
    // 900 + 250 = 1150 ms after switching on: past the first tick at 1000 and well before the
    // second at 2000, with room for real timers that run a little late.
    this->letPass(250);
    EXPECT_THAT(this->delivered(), ElementsAre("TIMER1_TIMER"));
    this->rt().setTimer(timer, kFalse);
    // Carries the time to about 2150 ms, beyond the point where a second tick would have come.
    this->letPass(1000);
    EXPECT_THAT(this->delivered(), IsEmpty());
}

TYPED_TEST(RuntimeContract, SwitchingTheTimerOffDropsItsTicksStillWaiting) {
    this->showAndSettle();
    const ControlRef timer = this->ref("TIMER1");
    this->rt().setTimer(timer, kTrue);
    this->letPass(1150);
    this->face.click(this->ref("BUTTON1"));
    this->face.settle();
    // Makes sure the tick is really in the queue; without it the check after switching off would
    // prove nothing.
    ASSERT_EQ(this->rt().eventsQueued(), 2u);  // the tick, then the click
    this->rt().setTimer(timer, kFalse);
    EXPECT_THAT(this->delivered(), ElementsAre("BUTTON1_ON"));
}

TYPED_TEST(RuntimeContract, TheWallClockRoutineRunsWhileWaitingButNeverInsideAHandler) {
    this->showAndSettle();
    int runs = 0;
    this->rt().startWallClock([&] { ++runs; });
    // A handler that keeps processing messages until the trigger has fallen due.
    this->also["BUTTON1_ON"] = [this] {
        // Brings the real window's trigger close enough to fall due within the 1100 ms that
        // follow. The simulated trigger comes every second, so there the wait alone is enough.
        this->face.toNearTheNextMinute();
        this->letPass(1100);
    };
    this->face.click(this->ref("BUTTON1"));
    this->face.settle();
    this->rt().deliverEvent();
    // The handler has returned but nothing has waited since, so the routine must not have run yet.
    EXPECT_EQ(runs, 0);
    // The trigger went due during the handler: the routine runs at the next wait.
    this->rt().wait(3);
    EXPECT_EQ(runs, 1);
}

TYPED_TEST(RuntimeContract, AMoveThatWouldLeaveTheWindowOffTheScreenKeepsItOn) {
    const ScreenRect screen = this->face.screen();
    this->rt().moveForm(40, 5);
    EXPECT_EQ(this->rt().formLeft(), screen.left + 40);
    EXPECT_EQ(this->rt().formTop(), screen.top + 5);
    // Asks for a place beyond the left and bottom edges. On the simulated 1280 x 1024 screen that
    // is top 1124, and the form ends at 1024 less its outer height, with its whole frame still
    // visible.
    this->rt().moveForm(-20, screen.top + screen.height + 100);
    EXPECT_EQ(this->rt().formLeft(), screen.left);
    EXPECT_EQ(this->rt().formTop(), screen.top + screen.height - mainForm().outerHeight);
}

TYPED_TEST(RuntimeContract, ClosingRunsEndOnceWhileTheFormExistsThenTheProgramEnds) {
    this->showAndSettle();
    auto& rt = this->rt();
    int leftSeen = -1;
    // END runs inside closeWindow(), not through the queue, and must still find the form visible
    // and its texts and position readable. The program relies on this to save its state.
    this->also["MAINFORM_END"] = [&] {
        EXPECT_TRUE(this->face.visible());
        EXPECT_EQ(rt.text(this->ref("EDIT1")), Cp932("12"));
        leftSeen = rt.formLeft();
    };
    // Leaves a BUTTON1_ON waiting, to show that closing discards it.
    this->face.click(this->ref("BUTTON1"));
    this->face.closeWindow();
    this->face.closeWindow();
    EXPECT_THAT(this->calls, ElementsAre("MAINFORM_END"));
    EXPECT_EQ(leftSeen, 377);
    EXPECT_FALSE(this->face.visible());
    EXPECT_FALSE(rt.eventsWaiting());  // the click's ON went with the form
    try {
        rt.wait(3);
        ADD_FAILURE() << "the program went on after its window was closed";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
}

TYPED_TEST(RuntimeContract, AnErrorOfEndComesOutAtTheNextProcessingPoint) {
    this->showAndSettle();
    this->also["MAINFORM_END"] = [] {
        throw RuntimeError(error_number::kFileAccess, "QX.INI cannot be written");
    };
    // The error must not come out of this call, which stands for the user's action. It is held
    // until the program next processes messages.
    this->face.closeWindow();
    try {
        this->rt().processMessages();
        ADD_FAILURE() << "the error of MAINFORM_END was lost";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), error_number::kFileAccess);
        // The handler threw without naming a place, so the runtime has to add the name of the
        // event.
        EXPECT_EQ(error.position(), "MAINFORM_END");
    }
}

TYPED_TEST(RuntimeContract, EndingTheProgramClosesTheFormWithoutEnd) {
    this->showAndSettle();
    try {
        this->rt().endProgram();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 0);
    }
    EXPECT_FALSE(this->face.visible());
    // Unlike closing by the user, endProgram() must leave no MAINFORM_END behind, neither run nor
    // queued.
    EXPECT_THAT(this->delivered(), IsEmpty());
}

}  // namespace
}  // namespace zorabo
