// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "end_to_end.h"
#include "scratch_folder.h"

namespace zorabo::support {
namespace {

using std::chrono::milliseconds;

// Runs the timer program as its user meets it: each test writes a settings file or none, starts
// the program, sends keys or clicks to its window, and judges by focus, error output, exit code
// and the files left behind. The settings file is read only after the program has ended, since the
// tests look for what it saved by then. Key presses reach another process, so their effects are
// polled for with a time limit, not read at once. Ctrl+Q quits only from START, so tests that end
// with it must have the focus there first.
class EndToEnd : public EndToEndTest<> {
  protected:
    // The timer shows its error report, saying what it was told to, and ends non-zero when
    // the report's button is pressed.
    void expectErrorReportThatEndsTheProgram(const std::string& saying, const char* screenshot) {
        // The text is looked for anywhere in the output so far, and polled for because the program
        // writes it some time after its start.
        EXPECT_TRUE(
            eventually([&] { return timer->errorOutput().find(saying) != std::string::npos; },
                       milliseconds(5000)))
            << timer->errorOutput();
        // A fatal failure inside a called function returns from that function alone; the macro
        // makes this one stop too, as callers do in turn around this helper.
        ASSERT_NO_FATAL_FAILURE(saveScreenshot(screenshot));
        // The report's button takes Enter, once the report is the active window.
        ASSERT_TRUE(timer->waitUntilActive());
        timer->press("Return");
        const std::optional<int> exitCode = timer->waitForExit(milliseconds(15000));
        // The exit code is empty if the program still runs after 15 seconds, so it must be checked
        // before it is read below.
        ASSERT_TRUE(exitCode.has_value());
        EXPECT_NE(*exitCode, 0);
    }
};

// Fields three to five of the settings are start page 12, end page 240 and 10 seconds a page.
TEST_F(EndToEnd, TabAndShiftTabCycleTheFocusOverTheEnabledControls) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,12,240,10,0,\"00:00\"\r\n"));
    // START, then past the disabled STOP to reset, then round to the start page field.
    timer->press("Tab");
    EXPECT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON3"); }, milliseconds(3000)));
    timer->press("Tab");
    EXPECT_TRUE(eventually([&] { return timer->showsFocusOn("EDIT1"); }, milliseconds(3000)));
    // The digit joins the 12 already in the field, which makes the 125 expected in the saved file;
    // had the focus selected the text, 5 would be saved.
    timer->type("5");
    // Back round to reset, which takes the typed start page over, and past STOP to START.
    timer->press("shift+Tab");
    EXPECT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON3"); }, milliseconds(3000)));
    timer->press("shift+Tab");
    EXPECT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(3000)));
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    EXPECT_EQ(timer->settingsFile().value_or(""), "100,50,125,240,10,0,\"00:00\"\r\n");
}

// A bare name in the list takes that variable out of the program's environment, where NAME=value
// would set it.
TEST_F(EndToEnd, StartedWithoutAnyLocaleItSaysNothingOnStandardError) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,12,240,10,0,\"00:00\"\r\n",
                                   {"LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANGUAGE"}));
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    EXPECT_EQ(timer->errorOutput(), "");
}

// A key held for two seconds is long enough to repeat, yet the interval may go only from 10 to 11.
TEST_F(EndToEnd, AHeldPageUpStepsTheIntervalOnce) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,12,240,10,0,\"00:00\"\r\n"));
    timer->press("Page_Up", milliseconds(2000));
    EXPECT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(3000)));
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    EXPECT_EQ(timer->settingsFile().value_or(""), "100,50,12,240,11,0,\"00:00\"\r\n");
}

TEST_F(EndToEnd, CtrlQAwayFromStartDoesNotQuit) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,12,240,10,0,\"00:00\"\r\n"));
    timer->click("EDIT2");
    EXPECT_TRUE(eventually([&] { return timer->showsFocusOn("EDIT2"); }, milliseconds(3000)));
    timer->press("ctrl+q");
    // Nothing happening can't be polled for, so the test waits a full second for an exit that must
    // not come.
    EXPECT_FALSE(timer->waitForExit(milliseconds(1000)).has_value());
    EXPECT_TRUE(timer->showsFocusOn("EDIT2"));
    timer->press("alt+F4");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
}

// The third field is a word where a page number belongs, and the fields after it are missing.
TEST_F(EndToEnd, AMalformedSettingsFileEndsWithTheErrorReport) {
    timer = std::make_unique<TimerUnderTest>(*x, "100,50,twelve\r\n", noSound.environment());
    ASSERT_TRUE(timer->start());
    ASSERT_NO_FATAL_FAILURE(
        expectErrorReportThatEndsTheProgram("実行時エラー", "error-report.png"));
}

TEST_F(EndToEnd, ASettingsFileThatIsAFifoEndsWithTheErrorReportAtOnce) {
    // No settings are given, so the name is free: mkfifo fails if the file exists.
    timer = std::make_unique<TimerUnderTest>(*x, std::nullopt, noSound.environment());
    // Opening a FIFO to read blocks until someone writes to it, and nobody does here; a program
    // that simply opened it would hang and miss the report's five-second limit.
    ASSERT_EQ(::mkfifo((timer->folder() / "QX.INI").c_str(), 0644), 0);
    ASSERT_TRUE(timer->start());
    ASSERT_NO_FATAL_FAILURE(
        expectErrorReportThatEndsTheProgram("not a regular file", "fifo-error-report.png"));
}

TEST_F(EndToEnd, InstalledAndStartedFromTheDesktopItKeepsItsSettingsInTheUsersFolder) {
    const ScratchFolder installFolder("zorabo-install");
    const std::filesystem::path& prefix = installFolder.path();
    const Output installed =
        runToEnd({ZORABO_CMAKE, "--install", ZORABO_BUILD_FOLDER, "--prefix", prefix.string()},
                 environmentWith({}), milliseconds(60000));
    ASSERT_EQ(installed.exitCode, 0) << installed.text;
    for (const char* file : {"bin/zorabo", "share/applications/org.zorabo.Zorabo.desktop",
                             "share/metainfo/org.zorabo.Zorabo.metainfo.xml",
                             "share/icons/hicolor/32x32/apps/zorabo.png",
                             "share/icons/hicolor/256x256/apps/zorabo.png", "share/zorabo/DING.WAV",
                             "share/zorabo/chime.WAV"}) {
        EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
    }

    // This folder does not exist yet, so the program has to make it, along with the zorabo folder
    // inside.
    const std::filesystem::path dataHome = prefix / "user-data";
    timer = std::make_unique<TimerUnderTest>(*x, std::nullopt, noSound.environment());
    EXPECT_FALSE(std::filesystem::exists(prefix / "libexec")) << "no launcher beside the program";
    std::ifstream entry(prefix / "share/applications/org.zorabo.Zorabo.desktop");
    // If the entry could not be opened, the text is empty and the match below fails.
    const std::string entryText{std::istreambuf_iterator<char>(entry), {}};
    // The entry names the program where the build's own prefix puts it.
    EXPECT_THAT(entryText, testing::ContainsRegex("\nExec=/[^\n]*/bin/zorabo --menu\n"));
    // The installed copy is started by its path, with the arguments of the entry's Exec line.
    timer->startWith({(prefix / "bin/zorabo").string(), "--menu"},
                     {"XDG_DATA_HOME=" + dataHome.string()});
    ASSERT_TRUE(timer->launch());
    timer->press("alt+F4");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    const std::filesystem::path settings = dataHome / "zorabo" / "QX.INI";
    EXPECT_TRUE(std::filesystem::exists(settings));
}

// Started from the menu where there is no folder of the user's own to make, the timer tells
// the user in its error report, not only on a standard error nobody sees.
TEST_F(EndToEnd, StartedFromTheDesktopWithoutAFolderToWorkInItShowsTheErrorReport) {
    const ScratchFolder installFolder("zorabo-install");
    const Output installed = runToEnd(
        {ZORABO_CMAKE, "--install", ZORABO_BUILD_FOLDER, "--prefix", installFolder.path().string()},
        environmentWith({}), milliseconds(60000));
    ASSERT_EQ(installed.exitCode, 0) << installed.text;
    const std::filesystem::path notAFolder = installFolder / "a-file";
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // start.
    std::ofstream(notAFolder) << "not a folder\n";
    // Without HOME and XDG_DATA_HOME there is nothing to derive a folder from. In the other row
    // the parent is a regular file, so making the folder fails even for root, whom permission bits
    // would not stop.
    const struct {
        const char* name;
        std::vector<std::string> environment;
        const char* saying;
    } cases[] = {
        {"no HOME", {"HOME", "XDG_DATA_HOME"}, "HOME is not set"},
        {"a data folder that cannot be made",
         {"XDG_DATA_HOME=" + (notAFolder / "data").string()},
         "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timer = std::make_unique<TimerUnderTest>(*x, std::nullopt, noSound.environment());
        timer->startWith({(installFolder / "bin/zorabo").string(), "--menu"}, c.environment);
        ASSERT_TRUE(timer->start());
        EXPECT_TRUE(eventually(
            [&] { return timer->errorOutput().find("作業フォルダ") != std::string::npos; },
            milliseconds(5000)))
            << timer->errorOutput();
        // Not fatal, so a wrong reason is noted and the report is still closed.
        EXPECT_THAT(timer->errorOutput(), testing::HasSubstr(c.saying));
        ASSERT_NO_FATAL_FAILURE(saveScreenshot("start-failure-report.png"));
        ASSERT_TRUE(timer->waitUntilActive());
        timer->press("Return");
        // Exactly 1 is expected here, where the helper above takes any non-zero code.
        ASSERT_NO_FATAL_FAILURE(expectEnded(1));
    }
    EXPECT_FALSE(std::filesystem::exists(notAFolder / "data"));
}

}  // namespace
}  // namespace zorabo::support
