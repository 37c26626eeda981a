// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "end_to_end.h"

namespace zorabo::support {
namespace {

// A chord of the key poll that takes two keys, and what it must do on the real window.
struct Chord {
    const char* name;
    const char* before;  // paced keys that put the focus where the chord starts; "" for none
    const char* startsOn;
    const char* keys;
    const char* endsOn;  // where the focus ends; nullptr: the program ends
    int savedInterval;
};

// Interval 10 on a form at rest: the focus starts on START, STOP is greyed.
const Chord kChords[] = {
    {"ShiftUpRaisesTheInterval", "", "BUTTON1", "shift+Up", "BUTTON1", 11},
    {"ShiftDownLowersTheInterval", "", "BUTTON1", "shift+Down", "BUTTON1", 9},
    {"ShiftTabGoesBackPastTheGreyedStop", "Tab", "BUTTON3", "shift+Tab", "BUTTON1", 10},
    {"CtrlQOnStartQuits", "", "BUTTON1", "ctrl+q", nullptr, 10},
};

// At a person's pace; as xdotool sends a chord (a few milliseconds between presses and
// releases, the releases in the order of the presses); and with no time between them at all.
enum class Pace { Paced, Burst, AtOnce };

void PrintTo(const Chord& chord, std::ostream* out) {
    *out << chord.name;
}

class KeyChord : public EndToEndTest<testing::TestWithParam<std::tuple<Chord, Pace>>> {};

TEST_P(KeyChord, GivesTheSameCommandPacedAndAsABurst) {
    const Chord& chord = std::get<0>(GetParam());
    const Pace pace = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(launch("100,50,12,240,10,0,\"00:00\"\r\n"));
    if (*chord.before != '\0') {
        timer->press(chord.before);
    }
    ASSERT_TRUE(
        eventually([&] { return timer->showsFocusOn(chord.startsOn); }, milliseconds(3000)));

    const QImage intervalBefore = timer->controlImage("EDIT3");
    switch (pace) {
        case Pace::Paced:
            timer->press(chord.keys);
            break;
        case Pace::Burst:
            static_cast<void>(x->tool({"xdotool", "key", chord.keys}));
            break;
        case Pace::AtOnce:
            static_cast<void>(x->tool({"xdotool", "key", "--delay", "0", chord.keys}));
            break;
    }
    if (chord.endsOn != nullptr) {
        EXPECT_TRUE(
            eventually([&] { return timer->showsFocusOn(chord.endsOn); }, milliseconds(3000)))
            << "the focus did not go to " << chord.endsOn;
        // The focus may not move: the command is carried out once the interval shows it.
        if (chord.savedInterval != 10) {
            EXPECT_TRUE(eventually([&] { return timer->controlImage("EDIT3") != intervalBefore; },
                                   milliseconds(3000)))
                << "the interval did not change";
        }
        // Each chord here ends on START, where Ctrl+Q saves the interval it left.
        timer->press("ctrl+q");
    }
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    EXPECT_EQ(timer->settingsFile().value_or(""),
              "100,50,12,240," + std::to_string(chord.savedInterval) + ",0,\"00:00\"\r\n");
}

std::string testName(const testing::TestParamInfo<KeyChord::ParamType>& info) {
    static constexpr const char* kPaces[] = {"Paced", "AsABurst", "AllAtOnce"};
    return std::string(std::get<0>(info.param).name) +
           kPaces[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(TwoKeyRows, KeyChord,
                         testing::Combine(testing::ValuesIn(kChords),
                                          testing::Values(Pace::Paced, Pace::Burst, Pace::AtOnce)),
                         testName);

}  // namespace
}  // namespace zorabo::support
