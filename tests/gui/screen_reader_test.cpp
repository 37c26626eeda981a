// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as a screen reader reaches it: through the accessibility bus of a
// session bus of the test's own, with Qt's bridge to it always on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGlobal>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "accessible_controls.h"
#include "end_to_end.h"

namespace zorabo::support {
namespace {

using std::chrono::milliseconds;

// Child indexes of the form on the bus, in the order of the form's visible controls.
constexpr int kEdit1 = 2;
constexpr int kEdit2 = 3;
constexpr int kCheck1 = 9;
constexpr int kButton1 = 10;
constexpr int kButton2 = 11;
constexpr int kText1 = 0;
constexpr int kText2 = 1;
constexpr int kText10 = 16;
constexpr int kText14 = 20;
constexpr int kText15 = 21;
constexpr int kText16 = 22;

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == separator) {
        fields.emplace_back();
    }
    return fields;
}

// How many runs of digits a speech engine speaks of a text: espeak-ng looks up each number
// it says (a "Found: '_5X'" line of its trace for "53"), and says nothing for a digit it has
// no sound for (full-width ones).
int numbersSpoken(const std::string& text) {
    const Output trace = runToEnd({"espeak-ng", "-q", "-X", "--", text}, environmentWith({}));
    EXPECT_EQ(trace.exitCode, 0) << "espeak-ng: " << trace.text;
    const std::regex lookUp("^Found: '_[0-9]", std::regex::multiline);
    return static_cast<int>(
        std::distance(std::sregex_iterator(trace.text.begin(), trace.text.end(), lookUp),
                      std::sregex_iterator()));
}

class ScreenReader : public EndToEndTest<> {
  protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        bus =
            std::make_unique<SessionBus>(environmentWith({"XDG_RUNTIME_DIR=" + x->runtimeFolder()}),
                                         x->runtimeFolder() + "/bus.log");
    }
    void TearDown() override {
        timer.reset();
        bus.reset();
        EndToEndTest::TearDown();
    }

    // Starts the program on this settings line and waits until its form is on the bus.
    void launchOnTheBus(const std::string& settings) {
        std::vector<std::string> environment = noSound.environment();
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus->address());
        environment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        environment.emplace_back("NO_AT_BRIDGE");
        timer = std::make_unique<TimerUnderTest>(*x, settings, environment);
        ASSERT_TRUE(timer->launch());
        ASSERT_TRUE(eventually([&] { return probe({"tree"}).exitCode == 0; }, milliseconds(20000)))
            << "the form never came on the accessibility bus";
    }

    // What the probe says of the form; a query the program never answers ends it with an
    // error after the bus's own reply timeout.
    Output probe(std::vector<std::string> args) const {
        args.insert(args.begin(), ZORABO_ATSPI_PROBE);
        return runToEnd(
            args,
            changedEnvironment(x->environment(), {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()}),
            milliseconds(60000));
    }
    std::string probed(const std::vector<std::string>& args) const {
        const Output output = probe(args);
        EXPECT_EQ(output.exitCode, 0) << "the probe failed: " << args.front();
        return output.text;
    }
    void act(int control, const std::string& action) const {
        (void)probed({"action", std::to_string(control), action});
    }

    std::unique_ptr<SessionBus> bus;
};

TEST_F(ScreenReader, EveryControlIsNamedAndRelatedToItsCaption) {
    launchOnTheBus("100,50,12,240,10,0,\"00:00\"\r\n");
    std::string tree = probed({"tree"});
    if (!tree.empty()) {
        tree.pop_back();  // the last line's end
    }
    const std::vector<std::string> lines = split(tree, '\n');
    ASSERT_EQ(lines.size(), kAccessibleControls.size());
    const auto names = [](const std::string& indexes) {
        std::string joined;
        for (const std::string& index : split(indexes, ',')) {
            if (!joined.empty()) {
                joined += ',';
            }
            joined += kAccessibleControls.at(std::stoul(index)).control;
        }
        return joined;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const AccessibleControl& expected = kAccessibleControls[i];
        SCOPED_TRACE(expected.control);
        const std::vector<std::string> seen = split(lines[i], '\t');
        ASSERT_EQ(seen.size(), 5U) << lines[i];
        EXPECT_EQ(seen[0], std::to_string(static_cast<int>(expected.role)));
        if (expected.name != nullptr) {
            EXPECT_EQ(seen[1], expected.name);
        } else {
            EXPECT_FALSE(seen[1].empty()) << "a read-out is named by what it shows";
        }
        EXPECT_EQ(names(seen[2]), expected.labelledBy);
        EXPECT_EQ(names(seen[3]), expected.labelFor);
    }
}

TEST_F(ScreenReader, ToggleOnTheChimeBoxSwitchesTheChimeThatIsSaved) {
    launchOnTheBus("100,50,12,240,10,0,\"00:00\"\r\n");
    act(kCheck1, "Toggle");
    // Ctrl+Q is taken once no event waits: the chime box's ON has run by then.
    ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(3000)));
    timer->press("ctrl+q");
    expectEnded(0);
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,12,240,10,-1"));
}

TEST_F(ScreenReader, ADisabledFieldIgnoresTextSetThroughTheBus) {
    launchOnTheBus("100,50,12,240,100,0,\"00:00\"\r\n");
    act(kButton1, "Press");
    ASSERT_TRUE(eventually([&] { return timer->looksEnabled("BUTTON2"); }, milliseconds(5000)));
    (void)probed({"set-text", std::to_string(kEdit1), "777"});
    EXPECT_EQ(probed({"text", std::to_string(kEdit1)}), "12\n");
    act(kButton2, "Press");
    ASSERT_TRUE(eventually([&] { return timer->looksEnabled("EDIT1"); }, milliseconds(5000)));
    // Through the start page field and out of it: its text is taken over as it stands.
    for (const char* next : {"BUTTON3", "EDIT1", "EDIT2"}) {
        timer->press("Tab");
        ASSERT_TRUE(eventually([&] { return timer->showsFocusOn(next); }, milliseconds(3000)))
            << next;
    }
    timer->clickCloseBox();
    expectEnded(0);
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,12,240,100,0"));
}

TEST_F(ScreenReader, TheWordAtAFieldsEndIsAnsweredAndTheProgramGoesOn) {
    launchOnTheBus("100,50,12,240,10,0,\"00:00\"\r\n");
    EXPECT_EQ(probed({"word-at-end", std::to_string(kEdit2)}), "240\t0\t3\n");
    // Still answering, and still taking keys: Ctrl+Q saves and ends it.
    EXPECT_EQ(probed({"text", std::to_string(kEdit2)}), "240\n");
    timer->press("ctrl+q");
    expectEnded(0);
}

TEST_F(ScreenReader, EveryReadOutIsReadInDigitsASpeechEngineSpeaks) {
    // One second a page: during the run every read-out but the time still needed changes.
    launchOnTheBus("100,50,12,240,1,0,\"00:00\"\r\n");
    act(kButton1, "Press");
    ASSERT_TRUE(eventually(
        [&] {
            const std::string read = probed({"read", std::to_string(kText1)});
            return read != "00:00:00\t00:00:00\n" && read != "00:00:01\t00:00:01\n";
        },
        milliseconds(10000)))
        << "the run never came two seconds on";
    // Each holds its numbers (hours, minutes, seconds; the page) in the digits it is read in.
    const struct {
        int index;
        const char* control;
        const char* value;
        int numbers;
    } readOuts[] = {
        {kText1, "TEXT1", R"(\d\d:\d\d:\d\d)", 3}, {kText2, "TEXT2", R"(1[3-9]|[2-9]\d|\d{3,})", 1},
        {kText10, "TEXT10", R"(\d\d:\d\d)", 2},    {kText14, "TEXT14", R"(\d\d:\d\d)", 2},
        {kText15, "TEXT15", R"(\d\d:\d\d)", 2},    {kText16, "TEXT16", R"(\d\d:\d\d)", 2},
    };
    for (const auto& readOut : readOuts) {
        SCOPED_TRACE(readOut.control);
        std::string read = probed({"read", std::to_string(readOut.index)});
        if (!read.empty()) {
            read.pop_back();  // the line's end
        }
        const std::vector<std::string> nameAndText = split(read, '\t');
        ASSERT_EQ(nameAndText.size(), 2U) << read;
        EXPECT_EQ(nameAndText[1], nameAndText[0]) << "its text is its name";
        const std::string& value = nameAndText[0];
        EXPECT_TRUE(std::regex_match(value, std::regex(readOut.value))) << value;
        EXPECT_GE(numbersSpoken(value), readOut.numbers) << value;
    }
    timer->clickCloseBox();
    expectEnded(0);
}

// During a run the focus is on STOP, and the interval's keys change a field the reader is
// not at: each change is announced, with the field's name.
TEST_F(ScreenReader, AnIntervalChangedFromTheKeysDuringARunIsAnnounced) {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    GTEST_SKIP() << "Qt " QT_VERSION_STR " has no accessibility announcement";
#endif
    launchOnTheBus("100,50,12,240,10,0,\"00:00\"\r\n");
    timer->press("space");  // START
    ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON2"); }, milliseconds(5000)));
    const struct {
        const char* key;
        const char* said;
    } steps[] = {
        {"Prior", "interval [sec] 11\n"},
        {"Up", "interval [sec] 12\n"},
        {"Next", "interval [sec] 11\n"},
        {"Down", "interval [sec] 10\n"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(probed({"announced", step.key}), step.said);
    }
    timer->press("space");  // STOP
    timer->clickCloseBox();
    expectEnded(0);
}

TEST_F(ScreenReader, EachClickOfAScreenReaderSwitchesTheChimeBoxOnceAndIsHeard) {
    launchOnTheBus("100,50,12,240,10,0,\"00:00\"\r\n");
    // What the box says of its new state, and the state it is in then.
    const struct {
        const char* way;
        const char* heard;
    } clicks[] = {
        {"Press", "1\t1\n"},  // Orca's press and click, where its mouse click fails
        {"Click", "0\t0\n"},
        {"mouse", "1\t1\n"},  // a click synthesized where the box is, as Orca's own
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.way);
        EXPECT_EQ(probed({"heard", std::to_string(kCheck1), click.way}), click.heard);
    }
    // The mouse gave the box the focus; its ON gives it back to START, where Ctrl+Q is taken.
    ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(3000)));
    timer->press("ctrl+q");
    expectEnded(0);
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,12,240,10,-1"));
}

}  // namespace
}  // namespace zorabo::support
