// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "program_fixture.h"
#include "timer/procedures.h"

namespace zorabo {
namespace {

using testing::ProgramFixture;

class Commands : public ProgramFixture {
  protected:
    // The counters as a run left them: 95 s read, 3 pages turned from start page 12.
    void afterAPartRun() {
        p.KSEC = 95;
        p.PAGECNT = 3;
        HIYOZI_KTIME(p, p.KSEC);
        HIYOZI_DPAGE(p, 15);
    }
};

TEST_F(Commands, ResetDuringARunAndStopWhenStoppedDoNothing) {
    afterAPartRun();
    BUTTON1_ON(p);
    BUTTON3_ON(p);
    EXPECT_EQ(p.KSEC, 95);
    EXPECT_EQ(p.PAGECNT, 3);
    EXPECT_EQ(shown(p.KTIMEOBJ), "００:０１:３５");
    EXPECT_EQ(shown(p.DPAGEOBJ), "１５");
    EXPECT_EQ(rt.enabled(p.CTRL[6]), kFalse);

    BUTTON2_ON(p);
    ASSERT_EQ(p.RUNNING, kFalse);
    BUTTON2_ON(p);  // a second STOP, as the end page's call would be
    EXPECT_EQ(rt.enabled(p.CTRL[4]), kTrue);
    EXPECT_EQ(rt.enabled(p.CTRL[5]), kFalse);
    EXPECT_FALSE(rt.timerOn());
    EXPECT_EQ(p.KSEC, 95);
}

TEST_F(Commands, LeavingTheIntervalFieldRedrawsTheTimeNeededLeavingTheEndPageDoesNot) {
    // After STOP the time needed lags behind the elapsed seconds until something redraws it.
    afterAPartRun();
    const std::string planned = shown(p.STIMEOBJ);
    EDIT2_KILLFOCUS(p);
    EXPECT_EQ(shown(p.STIMEOBJ), planned);
    EDIT3_KILLFOCUS(p);
    EXPECT_EQ(shown(p.STIMEOBJ), "00:37");  // 2290 - 95 s
    EXPECT_EQ(p.INTSEC, 10);
}

}  // namespace
}  // namespace zorabo
