// SPDX-License-Identifier: GPL-3.0-or-later
// The scenario runner: how it reads a script, and how it reports what it found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "forms/virtual_keys.h"
#include "scenario_run.h"
#include "script.h"
#include "script_error.h"

namespace zorabo::scenario {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Hands short scripts as strings to parseScript() and playScript() and compares what comes back. A
// script that cannot be read ends in a ScriptError at its first bad line, before anything is run,
// while expectations that fail during a run are gathered as Failure entries in script order. Both
// carry a line number counted from 1, with blank and comment lines included, and the tests pin it
// together with the message.
TEST(ScenarioScript, ResolvesEscapesAndTakesTextsToCodePage932) {
    const std::vector<Command> commands = parseScript(
        "# a comment\n"
        "\n"
        "file QX.INI \"a\\\"b\\\\c\\r\\n\"  # trailing comment\n"
        "launch\n"
        "press CTRL+shift+q\n"
        "type EDIT1 \"１2\"\n");
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_EQ(std::get<CreateFile>(commands[0].action).content, Cp932("a\"b\\c\r\n"));
    // Key names are read without regard to case: "shift" gives the same key as "SHIFT" would, and
    // "q" becomes 'Q'.
    EXPECT_THAT(std::get<Press>(commands[2].action).keys, ElementsAre(vk::kCtrl, vk::kShift, 'Q'));
    // The full-width １ takes two bytes in code page 932, 82 50, and the half-width 2 stays one.
    // The literal is split because a hex escape takes in every hex digit that follows, so "\x502"
    // would be read as a single escape.
    EXPECT_EQ(std::get<EnterText>(commands[3].action).text, Cp932("\x82\x50"
                                                                  "2"));
}

// One unreadable script, the line its error must name, and a part of the message that must appear
// in it.
struct BadLine {
    const char* script;
    int line;
    const char* message;
};

class ScenarioScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScenarioScriptErrors, NameTheLineAndWhatWasExpected) {
    const BadLine& bad = GetParam();
    try {
        (void)parseScript(bad.script);
        // Reached only when parsing did not throw; without it a script wrongly accepted would pass
        // the test.
        ADD_FAILURE() << "read without complaint: " << bad.script;
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.line(), bad.line);
        EXPECT_THAT(error.what(), HasSubstr(bad.message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioScriptErrors,
    ::testing::Values(BadLine{"launch\n\nfrob 1\n", 3, "expected a command, got \"frob\""},
                      BadLine{"wait 100\n", 1, "expected launch before wait"},
                      BadLine{"launch\nscreen 800 600\n", 2, "a command that may follow launch"},
                      BadLine{"launch\nlaunch\n", 2, "a command that may follow launch"},
                      BadLine{"launch\npress CTRL+ALT\n", 2, "got \"CTRL+ALT\""},
                      BadLine{"launch\nclick BUTTON9\n", 2, "got \"BUTTON9\""},
                      BadLine{"launch\nclick TIMER1\n", 2, "a control one can click"},
                      BadLine{"launch\ntype BUTTON1 \"5\"\n", 2, "an entry field"},
                      BadLine{"launch\nexpect value EDIT1 1\n", 2, "a check box"},
                      BadLine{"launch\nexpect timer maybe\n", 2, "on or off"},
                      BadLine{"launch\nexpect var STPAGE twelve\n", 2, "a number or a quoted text"},
                      BadLine{"launch\nwait -5\n", 2, "got \"-5\""},
                      BadLine{"launch\nwait 100 200\n", 2,
                              "expected the end of the line, got \"200\""},
                      BadLine{"clock 24:00:00\n", 1, "HH:MM:SS"},
                      BadLine{"file A \"x\\ty\"\n", 1, "escapes"},
                      BadLine{"file A \"open\n", 1, "closing quote"},
                      BadLine{"file ../A \"x\"\n", 1, "a plain file name"}));

TEST(ScenarioRun, ReportsEveryFailedExpectationWithWhatItFound) {
    const std::vector<Failure> failures = playScript(
        "launch\n"
        "wait 200\n"
        "expect focus EDIT2\n"
        "expect text TEXT2 \"９９\"\n"
        "expect enabled BUTTON1 -1\n"
        "expect sound\n"
        "close\n"
        "expect ended 0\n"
        "expect visible yes\n");
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_EQ(failures[0].line, 3);
    EXPECT_EQ(failures[0].message, "expected focus EDIT2, got BUTTON1");
    EXPECT_EQ(failures[1].line, 4);
    EXPECT_THAT(failures[1].message, HasSubstr("expected text TEXT2 \"９９\", got \""));
    EXPECT_EQ(failures[2].line, 6);
    // A bare "expect sound" fails because a sound command was already issued during the first 200
    // ms, and the message quotes it.
    EXPECT_THAT(failures[2].message, HasSubstr("\"MCI1:open DING.WAV alias wave1\""));
    EXPECT_EQ(failures[3].line, 9);
    EXPECT_EQ(failures[3].message, "expected visible yes, got no");
}

TEST(ScenarioRun, AfterTheEndOnlyExpectationsMayFollow) {
    const std::vector<Failure> failures = playScript(
        "launch\n"
        "wait 100\n"
        "close\n"
        "expect ended 0\n"
        "wait 100\n"
        "expect ended 1\n");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].line, 5);
    EXPECT_EQ(failures[0].message, "expected only expectations after the program ended, got wait");
}

TEST(ScenarioRun, StopsAProgramStillRunningWhenTheScriptEnds) {
    // Asking for an exit code while the program runs fails at once with a message of its own.
    EXPECT_THAT(playScript("launch\nwait 1500\nexpect ended 0\n"),
                ElementsAre(::testing::Field(&Failure::message,
                                             "expected ended 0, got the program still running")));
    // Running out of script with the program still up is not a failure in itself.
    EXPECT_THAT(playScript("launch\nwait 1500\n"), IsEmpty());
}

}  // namespace
}  // namespace zorabo::scenario
