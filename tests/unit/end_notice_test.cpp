// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop is told when a run reaches its end page, in the form's own words, once; a run
// that the user stops is not told, and a new run takes the last notification back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_fixture.h"
#include "timer/procedures.h"

namespace zorabo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ProgramFixture;

class EndNotice : public ProgramFixture {
  protected:
    // A plan taken over as the entry fields take it, then START from a reset.
    void startAfterReset(int startPage, int endPage, int interval) {
        p.STPAGE = static_cast<Integer>(startPage);
        p.ENDPAGE = static_cast<Integer>(endPage);
        p.INTSEC = static_cast<Integer>(interval);
        BUTTON3_ON(p);
        BUTTON1_ON(p);
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            TIMER1_TIMER(p);
        }
    }
    std::vector<std::string> notifications() {
        std::vector<std::string> bodies;
        for (const Cp932& body : rt.takeNotifications()) {
            bodies.push_back(toUtf8(body));
        }
        return bodies;
    }
};

TEST_F(EndNotice, TheTickThatEndsTheRunSendsOneNotificationWithThePageAndTheTimeRead) {
    const struct {
        int startPage, endPage, interval, ticks;
        const char* body;
    } cases[] = {
        {1, 3, 5, 12, "読了ページ 3 ・ 経過時間 00:00:10"},
        {239, 240, 4800, 4802, "読了ページ 240 ・ 経過時間 01:20:00"},
        // An end page at or below the start page ends the run at the first page turn.
        {12, 5, 10, 12, "読了ページ 13 ・ 経過時間 00:00:10"},
    };
    for (const auto& c : cases) {
        startAfterReset(c.startPage, c.endPage, c.interval);
        ticks(c.ticks - 1);
        EXPECT_THAT(notifications(), IsEmpty()) << c.body;
        ticks(1);
        EXPECT_EQ(p.RUNNING, kFalse) << c.body;
        EXPECT_THAT(notifications(), ElementsAre(c.body));
        EXPECT_EQ(rt.shownNotification(), toCp932(c.body));
    }
}

TEST_F(EndNotice, TheRunEndedAtTheLargestElapsedTimeIsToldLikeOneAtItsEndPage) {
    startAfterReset(12, 240, 10);
    p.KSEC = 32767;
    ticks(3);
    EXPECT_EQ(p.RUNNING, kFalse);
    EXPECT_THAT(notifications(), ElementsAre("読了ページ 12 ・ 経過時間 09:06:07"));
}

TEST_F(EndNotice, StopResetAndANewStartSendNothingAndTheNewStartTakesTheLastBack) {
    startAfterReset(1, 3, 5);
    ticks(11);
    BUTTON2_ON(p);
    BUTTON3_ON(p);
    BUTTON2_ON(p);
    EXPECT_THAT(notifications(), IsEmpty());
    EXPECT_EQ(rt.shownNotification(), std::nullopt);

    BUTTON1_ON(p);
    ticks(12);
    ASSERT_THAT(notifications(), ElementsAre("読了ページ 3 ・ 経過時間 00:00:10"));
    // After the end page a new START runs to its first page turn and ends there again.
    BUTTON1_ON(p);
    EXPECT_EQ(rt.shownNotification(), std::nullopt);
    ticks(7);
    EXPECT_THAT(notifications(), ElementsAre("読了ページ 4 ・ 経過時間 00:00:15"));
}

}  // namespace
}  // namespace zorabo
