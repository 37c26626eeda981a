// SPDX-License-Identifier: GPL-3.0-or-later
// What only the real window has: its widgets, Qt's own keys and input methods, and the
// key state and time of day read through the runtime's clock.
#include <QAccessible>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <chrono>
#include <memory>

#include "desktop/qt_messages.h"
#include "forms/virtual_keys.h"
#include "qt_runtime_test.h"
#include "runtime/widgets/form_label.h"

namespace zorabo {
namespace {

TEST_F(QtRuntimeTest, TheWindowHasItsCaptionAndTheDescribedFixedSize) {
    EXPECT_EQ(runtime.window()->windowTitle(), "Zorabo");
    EXPECT_EQ(runtime.window()->size(), QSize(297, 425));
    // Equal limits are what fix the size: the check above would also pass for a window that opens
    // at 297 x 425 and can then be resized.
    EXPECT_EQ(runtime.window()->minimumSize(), runtime.window()->maximumSize());
}

TEST_F(QtRuntimeTest, EveryVisibleControlIsAChildAtItsPlaceAndTheOthersTakeNoRoom) {
    for (const ControlRow& row : mainForm().controls) {
        SCOPED_TRACE(std::string(row.name));
        // The temporary string lives to the end of this full expression, so the pointer from
        // c_str() stays valid for as long as widget() runs.
        QWidget* control = widget(std::string(row.name).c_str());
        // These two kinds have no widget, so null is the right answer for them. The continue
        // matters: ASSERT_NE below would otherwise end the whole test at the first such row.
        if (row.kind == ControlKind::Timer || row.kind == ControlKind::SoundDevice) {
            EXPECT_EQ(control, nullptr);
            continue;
        }
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), runtime.window());
        EXPECT_EQ(control->geometry(), QRect(row.left, row.top, row.width, row.height));
        EXPECT_TRUE(runtime.window()->rect().contains(control->geometry()));
    }
}

// A screen reader sees the label as it would a QLabel: static text named by what it shows.
// A read-out (TEXT1) and a caption (TEXT3) alike: a text is shown and read out as it is.
TEST_F(QtRuntimeTest, LabelsShowTheirTextAsPlainText) {
    for (const char* name : {"TEXT1", "TEXT3"}) {
        SCOPED_TRACE(name);
        // Markup makes the difference visible: a label that guessed at rich text would show a bold
        // x, while a plain one shows all eight characters.
        runtime.setText(runtime.find(name), Cp932("<b>x</b>"));
        EXPECT_EQ(runtime.text(runtime.find(name)), Cp932("<b>x</b>"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget(name));
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::StaticText);
        EXPECT_EQ(accessible->text(QAccessible::Name), "<b>x</b>");
    }
    EXPECT_EQ(dynamic_cast<FormLabel*>(widget("TEXT1"))->text(), "<b>x</b>");
}

TEST_F(QtRuntimeTest, TextsShowAsUnicodeAndWhatCodePage932CannotHoldComesBackAsQuestionMarks) {
    const ControlRef field = runtime.find("EDIT1");
    // Four bytes, two characters: each pair is one full-width digit in code page 932, so the
    // widget must hold two characters and not four.
    runtime.setText(field, Cp932("\x82\x50\x82\x51"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget("EDIT1"))->text(), "１２");
    // Setting the widget directly goes round the runtime's conversion, the way to get a character
    // into the field that code page 932 lacks. The escape takes exactly four hex digits, so the
    // final 2 is a character of its own.
    qobject_cast<QLineEdit*>(widget("EDIT1"))->setText("1\u00e92");
    EXPECT_EQ(runtime.text(field), Cp932("1?2"));
}

TEST_F(QtRuntimeTest, TheSpaceBarPressesButtonsAndTogglesTheBoxButEnterDoesNot) {
    showAndSettle();
    runtime.setFocus(runtime.find("BUTTON3"));
    QTest::keyClick(widget("BUTTON3"), Qt::Key_Space);
    EXPECT_EQ(delivered(), Calls{"BUTTON3_ON"});
    QTest::keyClick(widget("BUTTON3"), Qt::Key_Return);
    // Qt tells the main Return key from the keypad's Enter, so both are tried.
    QTest::keyClick(widget("BUTTON3"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(delivered(), Calls{});
    const ControlRef box = runtime.find("CHECK1");
    // A value the box does not take, so a procedure that never ran would show. Reading inside the
    // procedure proves that the box has already changed when CHECK1_ON runs.
    Integer seen = -1;
    also["CHECK1_ON"] = [&] { seen = runtime.value(box); };
    runtime.setFocus(box);
    QTest::keyClick(widget("CHECK1"), Qt::Key_Space);
    EXPECT_EQ(delivered(), Calls{"CHECK1_ON"});
    EXPECT_EQ(seen, 1);
}

TEST_F(QtRuntimeTest, EntryFieldsTakeNothingFromAnInputMethod) {
    // Dead keys, Compose and input methods commit their characters without a key press.
    showAndSettle();
    const ControlRef field = runtime.find("EDIT2");
    runtime.setText(field, Cp932("12"));
    runtime.setFocus(field);
    EXPECT_FALSE(widget("EDIT2")->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(widget("EDIT2")->inputMethodQuery(Qt::ImEnabled).toBool());
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00e9"));
    // Sending the event straight to the widget passes by the two settings checked above, so the
    // field itself has to refuse the text. sendEvent returns after the event is handled, so the
    // text can be read at once.
    QApplication::sendEvent(widget("EDIT2"), &composed);
    EXPECT_EQ(runtime.text(field), Cp932("12"));
}

TEST_F(QtRuntimeTest, AnEntryFieldLosingTheFocusRaisesKillFocusAndKeepsItsSelection) {
    showAndSettle();
    auto* field = qobject_cast<QLineEdit*>(widget("EDIT1"));
    runtime.setFocus(runtime.find("EDIT1"));
    // Selected after the focus arrives, so that nothing done on gaining it can replace this
    // selection.
    field->setSelection(0, 1);
    runtime.setFocus(runtime.find("EDIT2"));
    EXPECT_EQ(delivered(), Calls{"EDIT1_KILLFOCUS"});
    EXPECT_EQ(field->selectedText(), "1");
    // The press moves the focus and the release clicks the button, hence KILLFOCUS before ON.
    QTest::mouseClick(widget("BUTTON3"), Qt::LeftButton);
    EXPECT_EQ(delivered(), (Calls{"EDIT2_KILLFOCUS", "BUTTON3_ON"}));
}

TEST_F(QtRuntimeTest, QtsOwnKeyboardNavigationNeverMovesTheFocus) {
    showAndSettle();
    const struct {
        const char* control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"EDIT1", Qt::Key_Tab, {}},    {"EDIT1", Qt::Key_Backtab, Qt::ShiftModifier},
        {"BUTTON1", Qt::Key_Tab, {}},  {"BUTTON1", Qt::Key_Right, {}},
        {"BUTTON2", Qt::Key_Left, {}}, {"BUTTON3", Qt::Key_Down, {}},
        {"CHECK1", Qt::Key_Up, {}},    {"EDIT3", Qt::Key_Return, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const ControlRef control = runtime.find(c.control);
        runtime.setFocus(control);
        // The key goes to whatever widget really has the focus. No runtime pass follows before the
        // check, so only Qt's own handling of the key could have moved it.
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        EXPECT_EQ(runtime.focusWindow(), runtime.handle(control));
    }
}

TEST_F(QtRuntimeOnManualClock, AKeyLetGoCountsAsUpOnceItsReleaseDelayHasPassed) {
    showAndSettle();
    runtime.setFocus(runtime.find("EDIT1"));
    QTest::keyPress(runtime.widget(runtime.find("EDIT1")), Qt::Key_PageUp);
    EXPECT_TRUE(runtime.keyDown(vk::kPageUp));
    QTest::keyRelease(runtime.widget(runtime.find("EDIT1")), Qt::Key_PageUp);
    // Only these calls move the clock, so a slow machine cannot change the outcome.
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(runtime.keyDown(vk::kPageUp));  // no key poll has looked since it went down
    runtime.wait(0);                            // a pass of the main loop that polls begins
    EXPECT_TRUE(runtime.keyDown(vk::kPageUp));
    clock.advance(KeyState::kReleaseDelay);
    EXPECT_TRUE(runtime.keyDown(vk::kPageUp));  // the poll has not read it yet
    runtime.processMessages();                  // it has: it looks again
    EXPECT_FALSE(runtime.keyDown(vk::kPageUp));
}

TEST_F(QtRuntimeOnManualClock, TheTimeOfDayIsTheClocksAndFollowsItsSteps) {
    using namespace std::chrono_literals;
    // The half second is cut off, not rounded: 23:59:59.500 reads 23:59:59. Another 500 ms makes
    // exactly 24 hours, which the clock wraps to zero.
    clock.setTimeOfDay(23h + 59min + 59s + 500ms);
    EXPECT_EQ(runtime.timeOfDay(), Cp932("23:59:59"));
    clock.advance(500ms);
    EXPECT_EQ(runtime.timeOfDay(), Cp932("00:00:00"));
    // This leaves steady time where it was, so a time of day worked out from elapsed steady time
    // would still read 00:00:00.
    clock.setTimeOfDay(8h);  // the system clock set back
    EXPECT_EQ(runtime.timeOfDay(), Cp932("08:00:00"));
}

// Built without any of the desktop's services, the window runs its timer control, and a
// notification asked for shows nothing.
TEST(QtRuntimeWithoutDesktop, TheTimerTicksAndANotificationIsLeftOut) {
    NoSound sound;
    QtFormsRuntime runtime(sound);
    int ticks = 0;
    runtime.load(mainForm(), {{"TIMER1_TIMER", [&ticks] { ++ticks; }}});
    runtime.showForm();
    runtime.setTimer(runtime.find("TIMER1"), kTrue);
    runtime.notify(Cp932("Zorabo"));
    runtime.withdrawNotification();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ticks == 0 && std::chrono::steady_clock::now() < deadline) {
        runtime.processMessages();
        while (runtime.eventsWaiting()) {
            runtime.deliverEvent();
        }
    }
    runtime.setTimer(runtime.find("TIMER1"), kFalse);
    EXPECT_EQ(ticks, 1);
}

// The inhibit given only while the timer control is on, as when the desktop's services come
// after the window: it is asked for at once (here on a bus where nothing answers, so that
// asking is heard as the line saying it was not granted).
bool inhibitRefused = false;

void hearRefusal(QtMsgType /*type*/, const QString& message) {
    inhibitRefused |= message.contains(QLatin1String("stay awake"));
}

TEST(QtRuntimeWithoutDesktop, AnInhibitGivenWhileTheTimerIsOnIsAskedForAtOnce) {
    NoSound sound;
    QtFormsRuntime runtime(sound);
    runtime.load(mainForm(), {});
    runtime.showForm();
    runtime.setTimer(runtime.find("TIMER1"), kTrue);
    const QtMessageWatch watch(hearRefusal);
    inhibitRefused = false;
    runtime.useDesktop({.awake = std::make_unique<SleepInhibit>(QtFace::noBus(), QString())});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!inhibitRefused && std::chrono::steady_clock::now() < deadline) {
        runtime.processMessages();
    }
    runtime.setTimer(runtime.find("TIMER1"), kFalse);
    EXPECT_TRUE(inhibitRefused);
}

}  // namespace
}  // namespace zorabo
