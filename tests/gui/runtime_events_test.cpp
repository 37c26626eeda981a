#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <thread>

#include <QInputMethodEvent>
#include "runtime/qt/qt_text.h"

#include "runtime_fixture.h"

namespace zorabo {
namespace {

using Calls = std::vector<std::string>;

TEST_F(RuntimeTest, TheFormIsBuiltHiddenAndItsStartEventWaitsFirst) {
    EXPECT_FALSE(runtime.window()->isVisible());
    EXPECT_EQ(runtime.window()->windowTitle(), "Zorabo");
    EXPECT_EQ(runtime.window()->size(), QSize(297, 425));
    EXPECT_EQ(runtime.window()->minimumSize(), runtime.window()->maximumSize());
    EXPECT_TRUE(runtime.eventsWaiting());
    runtime.deliverEvent();
    EXPECT_EQ(calls, Calls{"MAINFORM_START"});
}

TEST_F(RuntimeTest, EveryVisibleControlIsAChildAtItsPlaceAndTheOthersTakeNoRoom) {
    for (const ControlRow& row : mainForm().controls) {
        SCOPED_TRACE(std::string(row.name));
        QWidget* control = widget(std::string(row.name).c_str());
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

TEST_F(RuntimeTest, LabelsShowTheirTextAsPlainText) {
    auto* label = qobject_cast<QLabel*>(widget("TEXT3"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "経過時間");
    runtime.setText(runtime.find("TEXT3"), Cp932("<b>x</b>"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "<b>x</b>");
}

TEST_F(RuntimeTest, TextsRoundTripThroughCodePage932) {
    const ControlRef field = runtime.find("EDIT1");
    const Cp932 pageTwelve("\x82\x50\x82\x51");  // "１２"
    runtime.setText(field, pageTwelve);
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget("EDIT1"))->text(), "１２");
    EXPECT_EQ(runtime.text(field), pageTwelve);
    // What code page 932 cannot hold comes back as "?".
    qobject_cast<QLineEdit*>(widget("EDIT1"))->setText("1\u00e92");
    EXPECT_EQ(runtime.text(field), Cp932("1?2"));
    EXPECT_EQ(runtime.text(runtime.find("MAINFORM")), Cp932("Zorabo"));
}

TEST_F(RuntimeTest, WhatTheProgramDoesToControlsRaisesNoEvent) {
    showAndSettle();
    runtime.setText(runtime.find("EDIT1"), Cp932("7"));
    runtime.setText(runtime.find("TEXT1"), Cp932("x"));
    runtime.setEnabled(runtime.find("BUTTON2"), kFalse);
    runtime.setEnabled(runtime.find("EDIT2"), kFalse);
    runtime.setValue(runtime.find("CHECK1"), 1);
    runtime.setValue(runtime.find("CHECK1"), 0);
    EXPECT_EQ(delivered(), Calls{});
    EXPECT_EQ(runtime.enabled(runtime.find("BUTTON2")), kFalse);
    EXPECT_EQ(runtime.enabled(runtime.find("BUTTON1")), kTrue);
}

TEST_F(RuntimeTest, ClicksAndTheSpaceBarPressButtonsButEnterDoesNot) {
    showAndSettle();
    QTest::mouseClick(widget("BUTTON1"), Qt::LeftButton);
    EXPECT_EQ(delivered(), Calls{"BUTTON1_ON"});
    runtime.setFocus(runtime.find("BUTTON3"));
    QTest::keyClick(widget("BUTTON3"), Qt::Key_Space);
    EXPECT_EQ(delivered(), Calls{"BUTTON3_ON"});
    QTest::keyClick(widget("BUTTON3"), Qt::Key_Return);
    QTest::keyClick(widget("BUTTON3"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(delivered(), Calls{});
    runtime.setEnabled(runtime.find("BUTTON2"), kFalse);
    QTest::mouseClick(widget("BUTTON2"), Qt::LeftButton);
    EXPECT_EQ(delivered(), Calls{});
}

TEST_F(RuntimeTest, TheCheckBoxTogglesBeforeItsEventIsRaised) {
    showAndSettle();
    const ControlRef box = runtime.find("CHECK1");
    Integer seen = -1;
    also["CHECK1_ON"] = [&] { seen = runtime.value(box); };
    QTest::mouseClick(widget("CHECK1"), Qt::LeftButton);
    EXPECT_EQ(delivered(), Calls{"CHECK1_ON"});
    EXPECT_EQ(seen, 1);
    QTest::keyClick(widget("CHECK1"), Qt::Key_Space);
    EXPECT_EQ(delivered(), Calls{"CHECK1_ON"});
    EXPECT_EQ(seen, 0);
}

TEST_F(RuntimeTest, EntryFieldsRefuseTypedNonDigitsButNotPastedText) {
    showAndSettle();
    const ControlRef field = runtime.find("EDIT2");
    runtime.setText(field, Cp932(""));
    runtime.setFocus(field);
    QTest::keyClicks(widget("EDIT2"), "1a2 .-3");
    QTest::sendKeyEvent(QTest::Click, widget("EDIT2"), Qt::Key_unknown, QStringLiteral("４"), {});
    EXPECT_EQ(runtime.text(field), Cp932("123"));
    QGuiApplication::clipboard()->setText("x-9");
    QTest::keyClick(widget("EDIT2"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(runtime.text(field), Cp932("123x-9"));
    EXPECT_FALSE(widget("EDIT2")->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget("EDIT2"))->maxLength(), 32767);
}

TEST_F(RuntimeTest, EntryFieldsTakeNothingFromAnInputMethod) {
    // Dead keys, Compose and input methods commit their characters without a key press.
    showAndSettle();
    const ControlRef field = runtime.find("EDIT2");
    runtime.setText(field, Cp932("12"));
    runtime.setFocus(field);
    EXPECT_FALSE(widget("EDIT2")->inputMethodQuery(Qt::ImEnabled).toBool());
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00e9"));
    QApplication::sendEvent(widget("EDIT2"), &composed);
    EXPECT_EQ(runtime.text(field), Cp932("12"));
}

TEST_F(RuntimeTest, AnEntryFieldLosingTheFocusRaisesKillFocusAndKeepsItsSelection) {
    showAndSettle();
    auto* field = qobject_cast<QLineEdit*>(widget("EDIT1"));
    runtime.setFocus(runtime.find("EDIT1"));
    field->setSelection(0, 1);
    runtime.setFocus(runtime.find("EDIT2"));
    EXPECT_EQ(delivered(), Calls{"EDIT1_KILLFOCUS"});
    EXPECT_EQ(field->selectedText(), "1");
    QTest::mouseClick(widget("BUTTON3"), Qt::LeftButton);
    EXPECT_EQ(delivered(), (Calls{"EDIT2_KILLFOCUS", "BUTTON3_ON"}));
}

TEST_F(RuntimeTest, QtsOwnKeyboardNavigationNeverMovesTheFocus) {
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
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        EXPECT_EQ(runtime.focusWindow(), runtime.handle(control));
    }
}

TEST_F(RuntimeTest, TheKeyStateFollowsTheWindowsKeyEvents) {
    showAndSettle();
    runtime.setFocus(runtime.find("EDIT1"));
    QTest::keyPress(widget("EDIT1"), Qt::Key_PageUp);
    EXPECT_TRUE(runtime.keyDown(0x21));
    QTest::keyRelease(widget("EDIT1"), Qt::Key_PageUp);
    std::this_thread::sleep_for(KeyState::kReleaseDelay);
    EXPECT_FALSE(runtime.keyDown(0x21));
}

TEST_F(RuntimeTest, AFocusRequestForADisabledControlOrALabelIsIgnored) {
    showAndSettle();
    const ControlRef start = runtime.find("BUTTON1");
    runtime.setFocus(start);
    runtime.setEnabled(runtime.find("EDIT3"), kFalse);
    runtime.setFocus(runtime.find("EDIT3"));
    runtime.setFocus(runtime.find("TEXT1"));
    EXPECT_EQ(runtime.focusWindow(), runtime.handle(start));
}

TEST_F(RuntimeTest, TheFormTakesTheFocusItselfWhenActivated) {
    runtime.showForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(runtime.window()));
    EXPECT_EQ(runtime.focusWindow(), runtime.handle(runtime.find("MAINFORM")));
    EXPECT_EQ(delivered(), (Calls{"MAINFORM_START", "MAINFORM_SETFOCUS"}));

    runtime.setFocus(runtime.find("EDIT1"));
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_EQ(runtime.focusWindow(), WindowHandle{});
    EXPECT_EQ(delivered(), Calls{"EDIT1_KILLFOCUS"});

    runtime.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(runtime.window()));
    EXPECT_EQ(runtime.focusWindow(), runtime.handle(runtime.find("MAINFORM")));
    EXPECT_EQ(delivered(), Calls{"MAINFORM_SETFOCUS"});
}

TEST_F(RuntimeTest, WindowHandlesAreDistinctAndNonZero) {
    std::vector<std::uint32_t> seen;
    for (const char* name :
         {"MAINFORM", "EDIT1", "EDIT2", "EDIT3", "BUTTON1", "BUTTON2", "BUTTON3", "CHECK1"}) {
        seen.push_back(runtime.handle(runtime.find(name)).value);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_NE(seen.front(), 0u);
}

TEST_F(RuntimeTest, ProgrammingErrorsAreRuntimeErrorsWithTheirNumbers) {
    const struct {
        const char* what;
        std::function<void()> call;
        int number;
    } cases[] = {
        {"unknown control", [&] { static_cast<void>(runtime.find("EDIT9")); },
         error_number::kNoSuchControl},
        {"enabled 1", [&] { runtime.setEnabled(runtime.find("EDIT1"), 1); },
         error_number::kInvalidValue},
        {"timer 1", [&] { runtime.setTimer(runtime.find("TIMER1"), 1); },
         error_number::kInvalidValue},
        {"check value 3", [&] { runtime.setValue(runtime.find("CHECK1"), 3); },
         error_number::kInvalidValue},
        {"text of a timer", [&] { runtime.setText(runtime.find("TIMER1"), Cp932("x")); },
         error_number::kInvalidCall},
        {"timer on a label", [&] { runtime.setTimer(runtime.find("TEXT1"), kTrue); },
         error_number::kInvalidCall},
        {"unbound reference", [&] { runtime.setFocus(ControlRef{}); }, error_number::kInvalidCall},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), c.number) << c.what;
        }
    }
}

TEST_F(RuntimeTest, AMoveThatWouldLeaveTheWindowOffTheScreenKeepsItOn) {
    const QRect screen = runtime.window()->screen()->availableGeometry();
    runtime.moveForm(40, 5);
    EXPECT_EQ(runtime.formLeft(), screen.left() + 40);
    EXPECT_EQ(runtime.formTop(), screen.top() + 5);
    runtime.moveForm(-20, screen.bottom() + 100);
    EXPECT_EQ(runtime.formLeft(), screen.left());
    EXPECT_EQ(runtime.formTop(), screen.top() + screen.height() - 450);
}

}  // namespace
}  // namespace zorabo
