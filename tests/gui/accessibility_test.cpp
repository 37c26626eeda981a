// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader reaches of the form through Qt's accessibility interfaces: the names
// and relations of the controls, their actions, and the entry fields' texts.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLineEdit>
#include <functional>
#include <string>

#include "accessible_controls.h"
#include "qt_runtime_test.h"
#include "runtime/widgets/qt_text.h"

namespace zorabo {
namespace {

// Checks the form from the side of a screen reader: each test fetches a control's accessible
// interface by the control's name and compares what it tells, or does, with the runtime's own view
// of the same control. The fixture's helpers turn interfaces back into form names, so that
// relations can be compared as plain strings with the table of expected controls. The tests cover
// names, roles and captions first, then the read-outs' text, the actions that raise events, and
// last the editing and querying of the entry fields. Queries go through Qt directly, while texts
// and states are mostly set through the runtime.
class Accessibility : public QtRuntimeTest {
  protected:
    QAccessibleInterface* accessible(const char* name) {
        return QAccessible::queryAccessibleInterface(widget(name));
    }

    // The form's name of the control behind an accessible interface.
    std::string controlOf(const QAccessibleInterface* target) {
        // Matches by the widget behind the interface, not by its accessible name, because several
        // controls share a name: TEXT3 and TEXT13 both read as the same caption. A null target or
        // a widget outside the form ends as "?", which shows up as a failed comparison.
        for (const ControlRow& row : mainForm().controls) {
            const std::string name(row.name);
            if (target != nullptr && runtime.widget(runtime.find(name)) == target->object()) {
                return name;
            }
        }
        return "?";
    }

    // The controls related so, by name, joined with ",".
    std::string related(const char* name, QAccessible::Relation relation) {
        std::string names;
        // The interface is used unchecked, so a caller must first know that the control has one. A
        // control without such a relation gives an empty string, which is how the expected table
        // writes it.
        for (const auto& [target, kind] : accessible(name)->relations(relation)) {
            if (!names.empty()) {
                names += ',';
            }
            names += controlOf(target);
        }
        return names;
    }
};

// The role on the accessibility bus that Qt's bridge gives a control of this role; -1 for
// a role the form has no control of.
int busRole(QAccessible::Role role) {
    // The result is compared with a BusRole number, and these are all positive, so -1 can match
    // none of them and an unexpected role fails the test.
    switch (role) {
        case QAccessible::StaticText:
            return static_cast<int>(BusRole::Label);
        case QAccessible::EditableText:
            return static_cast<int>(BusRole::Text);
        case QAccessible::CheckBox:
            return static_cast<int>(BusRole::CheckBox);
        case QAccessible::Button:
            return static_cast<int>(BusRole::PushButton);
        default:
            return -1;
    }
}

// Walks the expected table row by row. The null check is an ASSERT because the lines after it use
// the interface; the other checks let the walk go on, so one run reports every control that
// differs.
TEST_F(Accessibility, EveryControlIsNamedAndRelatedToItsCaption) {
    for (const AccessibleControl& expected : kAccessibleControls) {
        SCOPED_TRACE(expected.control);
        QAccessibleInterface* control = accessible(expected.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(busRole(control->role()), static_cast<int>(expected.role));
        // The name of a read-out is worked out from its present text: compatibility normalisation
        // (NFKC) turns full-width digits and colons into ASCII, so "００:００:００" is expected as
        // "00:00:00".
        const QString shown = toQString(runtime.text(runtime.find(expected.control)));
        // A read-out is named by what it shows, its full-width characters in their plain forms.
        EXPECT_EQ(control->text(QAccessible::Name),
                  expected.name != nullptr ? QString::fromUtf8(expected.name)
                                           : shown.normalized(QString::NormalizationForm_KC));
        // Qt's "Label" relation points at the label of the control, "Labelled" at what
        // the control is the label of.
        EXPECT_EQ(related(expected.control, QAccessible::Label), expected.labelledBy);
        EXPECT_EQ(related(expected.control, QAccessible::Labelled), expected.labelFor);
    }
}

TEST_F(Accessibility, AReadOutIsReadInPlainDigitsWhereItShowsFullWidthOnes) {
    showAndSettle();
    const struct {
        const char* control;
        const char* shown;
        const char* read;
    } cases[] = {
        {"TEXT1", "０９:０６:０７", "09:06:07"},
        {"TEXT2", "３２７６７", "32767"},
        {"TEXT2", "－１２", "-12"},
        {"TEXT10", "08:20", "08:20"},
        {"TEXT14", "０８：０５", "08:05"},
        {"TEXT15", "－－：－－", "--:--"},
        {"TEXT16", "", ""},
    };
    // Each case sets a text and checks both sides: the runtime must still return the full-width
    // original, while the accessible name and text give the plain form. In these cases one shown
    // character becomes one read character, so lengths and positions correspond.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " showing " + c.shown);
        const QString shown = QString::fromUtf8(c.shown);
        const QString read = QString::fromUtf8(c.read);
        runtime.setText(runtime.find(c.control), fromQString(shown));
        EXPECT_EQ(runtime.text(runtime.find(c.control)), fromQString(shown))
            << "the screen keeps it";
        QAccessibleInterface* readOut = accessible(c.control);
        EXPECT_EQ(readOut->text(QAccessible::Name), read);
        QAccessibleTextInterface* text = readOut->textInterface();
        ASSERT_NE(text, nullptr);
        // An end of -1 asks for the text up to its end.
        EXPECT_EQ(text->text(0, -1), read);
        EXPECT_EQ(text->characterCount(), read.size());
        // A screen reader reads by words and characters, up to the end.
        int start = -9;
        int end = -9;
        // The offset equals the length, one past the last character. It must still give the whole
        // line, and for the empty TEXT16 an empty one.
        EXPECT_EQ(
            text->textAtOffset(text->characterCount(), QAccessible::LineBoundary, &start, &end),
            read);
        // Each character read is where its character is shown, left to right in the box.
        const QRect box(widget(c.control)->mapToGlobal(QPoint(0, 0)), widget(c.control)->size());
        // Starts at the box's edge and then moves to the right edge of each character.
        // QRect::right() is left + width - 1, so a neighbour may share one pixel column with the
        // character before it, but not lie further left.
        int left = box.left();
        for (int i = 0; i < text->characterCount(); ++i) {
            const QRect character = text->characterRect(i);
            EXPECT_TRUE(box.contains(character)) << i;
            EXPECT_GE(character.left(), left) << i;
            EXPECT_GT(character.width(), 0) << i;
            // Point and offset must be inverse: the middle of a character's rectangle leads back
            // to its own index.
            EXPECT_EQ(text->offsetAtPoint(character.center()), i);
            left = character.right();
        }
        // The offset after the last character has no rectangle, so a null one is expected, for an
        // empty text at offset 0 too.
        EXPECT_EQ(text->characterRect(text->characterCount()), QRect());
    }
}

TEST_F(Accessibility, EveryWayAControlIsWorkedFromOutsideRaisesItsEventOnce) {
    showAndSettle();
    // An action a screen reader finds among the control's own: it calls none by name alone.
    const auto action = [this](const char* control, const QString& name) {
        // Control and name are captured by value, since the returned function runs only later, in
        // the loop over the cases, when the parameters of the outer call are gone.
        return [this, control, name] {
            QAccessibleActionInterface* actions = accessible(control)->actionInterface();
            EXPECT_TRUE(actions->actionNames().contains(name)) << name.toStdString();
            actions->doAction(name);
        };
    };
    const struct {
        const char* way;
        const char* control;
        std::function<void()> work;
    } cases[] = {
        {"a click", "CHECK1", [this] { QTest::mouseClick(widget("CHECK1"), Qt::LeftButton); }},
        {"the space bar", "CHECK1",
         [this] {
             widget("CHECK1")->setFocus();
             QTest::keyClick(widget("CHECK1"), Qt::Key_Space);
         }},
        {"toggle", "CHECK1", action("CHECK1", QAccessibleActionInterface::toggleAction())},
        {"press", "CHECK1", action("CHECK1", QAccessibleActionInterface::pressAction())},
        {"click", "CHECK1", action("CHECK1", QStringLiteral("Click"))},
        {"press", "BUTTON1", action("BUTTON1", QAccessibleActionInterface::pressAction())},
        {"press", "BUTTON3", action("BUTTON3", QAccessibleActionInterface::pressAction())},
    };
    // The handler hook stores the check box's value at the moment CHECK1_ON runs. Reading it after
    // the event instead would not show whether the mark changed before or after the handler was
    // called.
    const ControlRef box = runtime.find("CHECK1");
    Integer seen = -1;
    also["CHECK1_ON"] = [&] { seen = runtime.value(box); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " by " + c.way);
        // Read afresh for each case, because every way of working CHECK1 flips the mark and so
        // leaves the next case the opposite value to start from.
        const Integer before = runtime.value(box);
        runtime.setFocus(runtime.find("BUTTON2"));  // nowhere the work moves the focus from
        (void)delivered();
        c.work();
        // A press clicks a moment later, as the mouse would.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                face.settle();
                return runtime.eventsWaiting();
            },
            5000));
        // Comparing with a list of exactly one call catches a missing event, a doubled one and a
        // stray event of another control alike.
        EXPECT_EQ(delivered(), Calls{std::string(c.control) + "_ON"});
        if (std::string(c.control) == "CHECK1") {
            // The mark is 0 or 1, so 1 - before is the flipped value: 0 becomes 1 and 1 becomes 0.
            EXPECT_EQ(seen, 1 - before) << "the mark changes before ON runs";
        }
    }
}

// Each edit is tried on "12", first with the field disabled, then enabled. Enabled, replacing
// characters 0 to 1 with "3" gives "32", inserting "0" at 2 gives "120" and deleting 0 to 1 leaves
// "2"; disabled, the text must stay "12". The enabled pass proves that the edit itself works, so
// that an unchanged text means a refusal.
TEST_F(Accessibility, ADisabledEntryFieldTakesNoTextThroughItsInterface) {
    const struct {
        const char* edit;
        std::function<void(QAccessibleInterface&)> apply;
        const char* whenEnabled;
    } cases[] = {
        {"set", [](QAccessibleInterface& f) { f.setText(QAccessible::Value, "777"); }, "777"},
        {"replace",
         [](QAccessibleInterface& f) { f.editableTextInterface()->replaceText(0, 1, "3"); }, "32"},
        {"insert", [](QAccessibleInterface& f) { f.editableTextInterface()->insertText(2, "0"); },
         "120"},
        {"delete", [](QAccessibleInterface& f) { f.editableTextInterface()->deleteText(0, 1); },
         "2"},
    };
    const ControlRef field = runtime.find("EDIT1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        for (const Integer enabled : {Integer(0), Integer(-1)}) {
            // Text and state are set anew on each pass, since the enabled pass of the case before
            // has changed both.
            runtime.setText(field, Cp932("12"));
            runtime.setEnabled(field, enabled);
            QAccessibleInterface* accessibleField = accessible("EDIT1");
            // The state announced must agree with the behaviour: a field that refuses edits may
            // not call itself editable.
            EXPECT_EQ(accessibleField->state().editable, enabled == -1);
            c.apply(*accessibleField);
            EXPECT_EQ(runtime.text(field), Cp932(enabled == -1 ? c.whenEnabled : "12"));
        }
    }
}

TEST_F(Accessibility, TheEntryFieldsAnswerEveryTextQuery) {
    // Before (-1), at (0) or after (+1) the item at the offset.
    const struct {
        const char* text;
        int offset;
        QAccessible::TextBoundaryType type;
        int step;
        const char* item;
        // The range is half open: "20" in "15 20" runs from 3 to 5. A query with no item before or
        // after gives an empty range at that end of the text, such as 5, 5, while an offset
        // outside the text gives -1, -1.
        int start, end;
    } cases[] = {
        {"240", 3, QAccessible::WordBoundary, 0, "240", 0, 3},  // a screen reader at the end
        {"240", 1, QAccessible::WordBoundary, 0, "240", 0, 3},
        {"15 20", 5, QAccessible::WordBoundary, 0, "20", 3, 5},
        {"15 20", 1, QAccessible::WordBoundary, 0, "15 ", 0, 3},
        {"15 20", 4, QAccessible::WordBoundary, -1, "15 ", 0, 3},
        {"15 20", 1, QAccessible::WordBoundary, 1, "20", 3, 5},
        {"15 20", 5, QAccessible::WordBoundary, 1, "", 5, 5},
        {"15 20", 0, QAccessible::WordBoundary, -1, "", 0, 0},
        {"240", 3, QAccessible::CharBoundary, 0, "0", 2, 3},
        {"240", 0, QAccessible::CharBoundary, 1, "4", 1, 2},
        {"240", 3, QAccessible::SentenceBoundary, 0, "240", 0, 3},
        {"240", 3, QAccessible::LineBoundary, 0, "240", 0, 3},
        {"240", 3, QAccessible::ParagraphBoundary, -1, "", 0, 0},
        {"240", 0, QAccessible::NoBoundary, 0, "240", 0, 3},
        {"", 0, QAccessible::WordBoundary, 0, "", 0, 0},
        {"", 0, QAccessible::CharBoundary, 1, "", 0, 0},
        {"240", 4, QAccessible::WordBoundary, 0, "", -1, -1},
        {"240", -1, QAccessible::CharBoundary, 0, "", -1, -1},
    };
    // A word includes the blank after it, so at offset 4 of "15 20" the word before is "15 " from
    // 0 to 3. In "240" offset 3 is still valid and belongs to the last item, but 4 is outside.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.offset) + " type " +
                     std::to_string(c.type) + " step " + std::to_string(c.step));
        qobject_cast<QLineEdit*>(widget("EDIT2"))->setText(QString::fromUtf8(c.text));
        QAccessibleTextInterface* text = accessible("EDIT2")->textInterface();
        ASSERT_NE(text, nullptr);
        // Neither offset is expected to be -9 in any case, so a query that leaves them unset is
        // told apart from one that answers -1.
        int start = -9;
        int end = -9;
        // The sign of the step picks the query: negative asks before the offset, positive after
        // it, zero at it.
        const QString item = c.step < 0   ? text->textBeforeOffset(c.offset, c.type, &start, &end)
                             : c.step > 0 ? text->textAfterOffset(c.offset, c.type, &start, &end)
                                          : text->textAtOffset(c.offset, c.type, &start, &end);
        EXPECT_EQ(item, QString::fromUtf8(c.item));
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

}  // namespace
}  // namespace zorabo
