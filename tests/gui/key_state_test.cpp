// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/key_state.h"

#include <gtest/gtest.h>
#include <QKeyEvent>

#include "forms/virtual_keys.h"
#include "manual_clock.h"

namespace zorabo {
namespace {

TEST(VirtualKey, MapsTheKeysOfTheKeyPollToTheirCodes) {
    const struct {
        int qtKey;
        int code;
    } cases[] = {
        {Qt::Key_Return, vk::kEnter},
        {Qt::Key_Enter, vk::kEnter},
        {Qt::Key_Tab, vk::kTab},
        {Qt::Key_Backtab, vk::kTab},
        {Qt::Key_Shift, vk::kShift},
        {Qt::Key_Control, vk::kCtrl},
        {Qt::Key_PageUp, vk::kPageUp},
        {Qt::Key_PageDown, vk::kPageDown},
        {Qt::Key_Left, vk::kLeft},
        {Qt::Key_Up, vk::kUp},
        {Qt::Key_Right, vk::kRight},
        {Qt::Key_Down, vk::kDown},
        {Qt::Key_Q, vk::kQ},
        {Qt::Key_U, vk::kU},
        {Qt::Key_0, 0x30},
        {Qt::Key_9, 0x39},
        // Characters whose Qt codes are ASCII must not pass for keys with the same code.
        {Qt::Key_Exclam, 0},
        {Qt::Key_Ampersand, 0},
        {Qt::Key_ParenLeft, 0},
        {Qt::Key_Escape, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(virtualKey(c.qtKey), c.code) << "Qt key 0x" << std::hex << c.qtKey;
    }
}

class KeyStateTest : public testing::Test {
  protected:
    void press(int key, quint32 scanCode, Qt::KeyboardModifiers modifiers = {},
               bool autoRepeat = false) {
        keys.record(QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, {}, autoRepeat));
    }
    void release(int key, quint32 scanCode, Qt::KeyboardModifiers modifiers = {},
                 bool autoRepeat = false) {
        keys.record(QKeyEvent(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, {}, autoRepeat));
    }
    // The key poll looks, the time passes after which a release counts, and the poll's next
    // pass looks again.
    void settle() {
        keys.pollLooks();
        clock.advance(KeyState::kReleaseDelay);
        keys.pollLooks();
    }

    ManualClock clock;
    KeyState keys{clock};
};

using vk::kCtrl, vk::kPageUp, vk::kShift, vk::kTab;
constexpr quint32 kLeftShift = 50, kRightShift = 62, kTabKey = 23, kPageUpKey = 112;

TEST_F(KeyStateTest, AKeyIsDownFromItsPressToItsRelease) {
    EXPECT_FALSE(keys.anyDown());
    press(Qt::Key_PageUp, kPageUpKey);
    EXPECT_TRUE(keys.down(kPageUp));
    EXPECT_TRUE(keys.anyDown());
    release(Qt::Key_PageUp, kPageUpKey);
    settle();
    EXPECT_FALSE(keys.down(kPageUp));
    EXPECT_FALSE(keys.anyDown());
}

TEST_F(KeyStateTest, AReleaseAndPressTogetherAreTheKeysRepeatNotALetGo) {
    press(Qt::Key_PageUp, kPageUpKey);
    release(Qt::Key_PageUp, kPageUpKey);
    EXPECT_TRUE(keys.down(kPageUp));  // the press of the pair may still be on its way
    clock.advance(KeyState::kReleaseDelay / 2);
    press(Qt::Key_PageUp, kPageUpKey);
    settle();
    EXPECT_TRUE(keys.down(kPageUp));
}

TEST_F(KeyStateTest, AutoRepeatNeitherPressesNorReleases) {
    press(Qt::Key_PageUp, kPageUpKey);
    release(Qt::Key_PageUp, kPageUpKey, {}, true);
    EXPECT_TRUE(keys.down(kPageUp));
    release(Qt::Key_PageUp, kPageUpKey);
    press(Qt::Key_PageUp, kPageUpKey, {}, true);
    settle();
    EXPECT_FALSE(keys.down(kPageUp));
}

TEST_F(KeyStateTest, AReleaseIsMatchedByThePhysicalKey) {
    // Tab goes down, Shift joins, and the same key comes up as Backtab.
    press(Qt::Key_Tab, kTabKey);
    press(Qt::Key_Shift, kLeftShift, Qt::ShiftModifier);
    release(Qt::Key_Backtab, kTabKey, Qt::ShiftModifier);
    settle();
    EXPECT_FALSE(keys.down(kTab));
    EXPECT_TRUE(keys.down(kShift));
}

TEST_F(KeyStateTest, EitherShiftKeyHoldsShift) {
    press(Qt::Key_Shift, kLeftShift, Qt::ShiftModifier);
    press(Qt::Key_Shift, kRightShift, Qt::ShiftModifier);
    release(Qt::Key_Shift, kLeftShift, Qt::ShiftModifier);
    EXPECT_TRUE(keys.down(kShift));
    release(Qt::Key_Shift, kRightShift);
    settle();
    EXPECT_FALSE(keys.down(kShift));
}

TEST_F(KeyStateTest, AReleaseNeverSeenPressedChangesNothing) {
    press(Qt::Key_Shift, kLeftShift, Qt::ShiftModifier);
    release(Qt::Key_Shift, kRightShift, Qt::ShiftModifier);
    release(Qt::Key_PageUp, kPageUpKey, Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(keys.down(kShift));
    EXPECT_FALSE(keys.down(kPageUp));
}

TEST_F(KeyStateTest, ModifierFlagsOfOtherKeysCorrectShiftAndCtrl) {
    // Ctrl went down before the window had the keyboard: the flags of Tab's press tell.
    press(Qt::Key_Tab, kTabKey, Qt::ControlModifier);
    EXPECT_TRUE(keys.down(kCtrl));
    release(Qt::Key_Tab, kTabKey);
    EXPECT_FALSE(keys.down(kCtrl));
    // Shift's release went to another window: the next key without the flag clears it.
    press(Qt::Key_Shift, kLeftShift, Qt::ShiftModifier);
    press(Qt::Key_PageUp, kPageUpKey);
    EXPECT_FALSE(keys.down(kShift));
}

TEST_F(KeyStateTest, AModifierLetGoJustBeforeItsKeyStillCountsWithIt) {
    // Ctrl+Q typed fast: Ctrl comes up first, then Q, whose release carries no Ctrl flag.
    constexpr quint32 kLeftCtrl = 37, kQKey = 24;
    press(Qt::Key_Control, kLeftCtrl, Qt::ControlModifier);
    press(Qt::Key_Q, kQKey, Qt::ControlModifier);
    release(Qt::Key_Control, kLeftCtrl);
    release(Qt::Key_Q, kQKey);
    EXPECT_TRUE(keys.down(kCtrl));
    EXPECT_TRUE(keys.down(vk::kQ));
    settle();
    EXPECT_FALSE(keys.down(kCtrl));
}

TEST_F(KeyStateTest, LosingTheKeyboardReleasesEverything) {
    press(Qt::Key_Shift, kLeftShift, Qt::ShiftModifier);
    press(Qt::Key_Tab, kTabKey, Qt::ShiftModifier);
    keys.releaseAll();
    EXPECT_FALSE(keys.anyDown());
}

TEST_F(KeyStateTest, KeysWithoutPlatformScanCodesAreKnownByTheirCode) {
    press(Qt::Key_Tab, 0);
    release(Qt::Key_Backtab, 0);
    settle();
    EXPECT_FALSE(keys.down(kTab));
}

}  // namespace
}  // namespace zorabo
