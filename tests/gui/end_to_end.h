// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sound_server.h"
#include "timer_under_test.h"

namespace zorabo::support {

// Each test has an X server and a window manager of its own (openbox unless the test says
// otherwise); its sound reaches no server. The helpers that assert are called through
// ASSERT_NO_FATAL_FAILURE, so that a test ends at the first step that fails.
template <typename Base = testing::Test>
class EndToEndTest : public Base {
  protected:
    [[nodiscard]] virtual std::string windowManager() const { return "openbox"; }

    void SetUp() override { x = std::make_unique<XSession>(windowManager()); }
    void TearDown() override {
        timer.reset();
        x.reset();
    }

    // Starts the program on this settings line, with these environment changes on top of the
    // session's, and waits until its window settles with the focus on START.
    void launch(const std::string& settings, const std::vector<std::string>& environment = {}) {
        std::vector<std::string> changes = changedEnvironment(noSound.environment(), environment);
        // A variable removed ("NAME") is a change too, which the session's environment needs.
        std::copy_if(
            environment.begin(), environment.end(), std::back_inserter(changes),
            [](const std::string& change) { return change.find('=') == std::string::npos; });
        timer = std::make_unique<TimerUnderTest>(*x, settings, changes);
        ASSERT_TRUE(timer->launch());
    }

    // Saves what the window shows now, with its frame, among the test artifacts.
    void saveScreenshot(const std::string& name) {
        const QImage image = timer->screenshot(true);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QString::fromStdString((artifactFolder() / name).string())));
    }

    // Presses START (with the key when it has the focus, else with a click) and waits for
    // the run to reach its end page: STOP greys again and the page display no longer shows
    // the start page.
    void runToTheEndPage(bool click = false) {
        const QImage startPage = timer->controlImage("TEXT2");
        if (click) {
            timer->click("BUTTON1");
        } else {
            timer->press("space");
        }
        ASSERT_TRUE(eventually(
            [&] {
                return !timer->looksEnabled("BUTTON2") && timer->controlImage("TEXT2") != startPage;
            },
            milliseconds(15000)))
            << "the run did not reach its end page";
    }

    // The program ended by itself, with this exit code.
    void expectEnded(int code) {
        const std::optional<int> exitCode = timer->waitForExit(milliseconds(15000));
        ASSERT_TRUE(exitCode.has_value())
            << "the program is still running; its threads:\n"
            << timer->threadStacks() << "it said: " << timer->errorOutput();
        EXPECT_EQ(*exitCode, code) << timer->errorOutput();
    }

    SoundServer noSound{SoundServer::Kind::None};
    std::unique_ptr<XSession> x;
    std::unique_ptr<TimerUnderTest> timer;
};

// The elapsed clock time saved last: the minute may turn between START and the end.
inline testing::Matcher<std::string> savedWith(const std::string& firstSixFields) {
    return testing::AnyOf(firstSixFields + ",\"00:00\"\r\n", firstSixFields + ",\"00:01\"\r\n");
}

}  // namespace zorabo::support
