// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QKeyEvent>

#include "manual_clock.h"
#include "runtime/qt/key_state.h"

namespace zorabo {
namespace {

constexpr int kTab = 0x09, kShift = 0x10;
constexpr quint32 kShiftKey = 50, kTabKey = 23;
using std::chrono::milliseconds;

// Shift+Tab as the input stack delivers it: Shift down, Tab down, then both up in the given
// order, the second release `apart` after the first.
class ChordRelease : public testing::Test {
  protected:
    // At `atMs` by the window system's clock; 0: an event that carries no time.
    void send(QEvent::Type type, int key, quint32 scanCode, Qt::KeyboardModifiers modifiers,
              quint64 atMs = 0) {
        QKeyEvent event(type, key, modifiers, scanCode, 0, 0);
        event.setTimestamp(atMs);
        keys.record(event);
    }
    void chord(bool shiftUpFirst, milliseconds apart) {
        send(QEvent::KeyPress, Qt::Key_Shift, kShiftKey, Qt::ShiftModifier);
        send(QEvent::KeyPress, Qt::Key_Backtab, kTabKey, Qt::ShiftModifier);
        if (shiftUpFirst) {
            send(QEvent::KeyRelease, Qt::Key_Shift, kShiftKey, {});
            between(apart);
            send(QEvent::KeyRelease, Qt::Key_Tab, kTabKey, {});
        } else {
            send(QEvent::KeyRelease, Qt::Key_Backtab, kTabKey, Qt::ShiftModifier);
            between(apart);
            send(QEvent::KeyRelease, Qt::Key_Shift, kShiftKey, {});
        }
    }
    // Time passes between the two releases, and the key poll looks meanwhile.
    void between(milliseconds apart) {
        if (apart > milliseconds(0)) {
            poll();
            clock.advance(apart);
            poll();
        }
    }
    // A key poll begins.
    void poll() { keys.pollLooks(); }
    // Whether Tab ever counts as down without Shift until both have come up, the key poll
    // looking all the time.
    bool tabAloneAtSomeMoment() {
        for (poll(); keys.anyDown(); clock.advance(milliseconds(1)), poll()) {
            if (keys.down(kTab) && !keys.down(kShift)) {
                return true;
            }
        }
        return false;
    }

    ManualClock clock;
    KeyState keys{clock};
};

TEST_F(ChordRelease, KeysComingUpTogetherCountAsUpAtOnceWhateverTheirOrder) {
    for (const bool shiftUpFirst : {true, false}) {
        for (const milliseconds apart : {milliseconds(0), milliseconds(6), milliseconds(30)}) {
            chord(shiftUpFirst, apart);
            EXPECT_TRUE(keys.down(kTab) && keys.down(kShift));
            EXPECT_FALSE(tabAloneAtSomeMoment()) << (shiftUpFirst ? "Shift" : "Tab")
                                                 << " up first, " << apart.count() << " ms apart";
        }
    }
}

TEST_F(ChordRelease, AModifierLetGoWellBeforeItsKeyIsUpBeforeIt) {
    chord(true, std::chrono::duration_cast<milliseconds>(2 * KeyState::kReleaseDelay));
    EXPECT_TRUE(keys.down(kTab));
    EXPECT_FALSE(keys.down(kShift));
}

// However long the program is kept between a look and the reading of the keys (a loaded
// machine), the burst counts until the poll looks again.
TEST_F(ChordRelease, ABurstOverBeforeTheKeyPollLooksCountsUntilAPollHasReadIt) {
    chord(true, milliseconds(0));
    clock.advance(5 * KeyState::kReleaseDelay);  // the program was busy
    poll();
    clock.advance(5 * KeyState::kReleaseDelay);  // and is again before it reads the keys
    EXPECT_TRUE(keys.down(kTab) && keys.down(kShift));
    poll();
    EXPECT_FALSE(keys.anyDown());
}

// Shift comes up, then Tab, `apart` later by the window system's clock; the program takes
// Tab's release `takenAfter` after Shift's, looking for the keys meanwhile. Whether the two
// came up together is the window system's say, however long a loaded machine keeps the
// program from taking the second release in.
TEST_F(ChordRelease, ReleasesComeUpTogetherByTheWindowSystemsClock) {
    const struct {
        const char* name;
        milliseconds apart;
        milliseconds takenAfter;
        bool chord;
    } cases[] = {
        {"TogetherTakenInLate", milliseconds(12), milliseconds(200), true},
        {"TogetherTakenAtOnce", milliseconds(12), milliseconds(12), true},
        {"ApartTakenAsTheyCame", milliseconds(120), milliseconds(120), false},
    };
    for (const auto& c : cases) {
        constexpr quint64 kShiftUpAt = 7000;
        send(QEvent::KeyPress, Qt::Key_Shift, kShiftKey, Qt::ShiftModifier, kShiftUpAt - 60);
        send(QEvent::KeyPress, Qt::Key_Backtab, kTabKey, Qt::ShiftModifier, kShiftUpAt - 50);
        poll();
        send(QEvent::KeyRelease, Qt::Key_Shift, kShiftKey, {}, kShiftUpAt);
        poll();
        bool shiftThroughout = true;
        for (milliseconds taken{0}; taken < c.takenAfter; taken += milliseconds(4)) {
            clock.advance(milliseconds(4));
            poll();
            ASSERT_TRUE(keys.down(kTab)) << c.name;
            shiftThroughout = shiftThroughout && keys.down(kShift);
        }
        if (c.chord) {
            EXPECT_TRUE(shiftThroughout) << c.name << ": Shift was up before Tab came up";
        }
        send(QEvent::KeyRelease, Qt::Key_Tab, kTabKey, {}, kShiftUpAt + c.apart.count());
        EXPECT_EQ(tabAloneAtSomeMoment(), !c.chord) << c.name;
        clock.advance(KeyState::kReleaseDelay);
        poll();
        poll();
    }
}

TEST_F(ChordRelease, AChordThePollSawOnlyTheStartOfComesUpAsOne) {
    // As xdotool sends Shift+Tab: the poll looks once Shift is down, and next only after
    // the rest of the chord has passed.
    send(QEvent::KeyPress, Qt::Key_Shift, kShiftKey, Qt::ShiftModifier);
    poll();
    clock.advance(milliseconds(2));
    send(QEvent::KeyPress, Qt::Key_Backtab, kTabKey, Qt::ShiftModifier);
    clock.advance(milliseconds(7));
    send(QEvent::KeyRelease, Qt::Key_Shift, kShiftKey, {});
    clock.advance(milliseconds(6));
    send(QEvent::KeyRelease, Qt::Key_Tab, kTabKey, {});
    clock.advance(milliseconds(15));
    EXPECT_FALSE(tabAloneAtSomeMoment());
}

TEST_F(ChordRelease, AKeyUpBeforeTheOtherWentDownKeepsItsOwnRelease) {
    send(QEvent::KeyPress, Qt::Key_Tab, kTabKey, {});
    send(QEvent::KeyRelease, Qt::Key_Tab, kTabKey, {});
    poll();
    clock.advance(milliseconds(10));
    send(QEvent::KeyPress, Qt::Key_Shift, kShiftKey, Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_Shift, kShiftKey, {});
    poll();
    clock.advance(KeyState::kReleaseDelay - milliseconds(5));
    EXPECT_FALSE(keys.down(kTab));
    EXPECT_TRUE(keys.down(kShift));
}

}  // namespace
}  // namespace zorabo
