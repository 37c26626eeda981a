// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "program_fixture.h"
#include "timer/procedures.h"

namespace zorabo {
namespace {

using testing::ProgramFixture;

// Drives the timer's procedures against a runtime whose clock the tests set by hand, then compares
// the texts shown for the current, start and elapsed time. Times of day are counted in seconds
// since midnight, so 23:50 is 85800. The clock has to be set before wallClock or a button handler
// is called, because each expected text belongs to the time set last.
constexpr int at(int h, int m, int s = 0) {
    return h * 3600 + m * 60 + s;
}

class WallClock : public ProgramFixture {
  protected:
    // START at that time of day (the first START records the start clock time).
    void startAt(int secondOfDay) {
        rt.setClock(secondOfDay);
        BUTTON1_ON(p);
    }
    std::string elapsedShown() { return shown(p.PASSOBJ); }
};

TEST_F(WallClock, BeforeTheFirstStartShowsNoStartTime) {
    rt.setClock(at(9, 5));
    wallClock(p);
    EXPECT_EQ(shown(p.CLOCKOBJ), "０９：０５");
    EXPECT_EQ(shown(p.STARTOBJ), "－－：－－");
    EXPECT_EQ(elapsedShown(), "００：００");  // the elapsed text the settings gave
}

// The expected values count whole minutes and wrap round a day of 1440: 23:50 is minute 1430 and
// 00:10 is minute 10, so 10 - 1430 + 1440 = 20.
TEST_F(WallClock, ElapsedClockTimeInWholeMinutes) {
    const struct {
        int start, now;
        const char* saved;  // the text the settings file keeps
        const char* shown;
    } cases[] = {
        {at(23, 50), at(0, 10), "00:20", "００：２０"},          // across midnight
        {at(10, 0), at(9, 59), "23:59", "２３：５９"},           // the next day
        {at(10, 15, 59), at(10, 16, 0), "00:01", "００：０１"},  // minutes, not seconds
        {at(10, 15), at(11, 0), "00:45", "００：４５"},
        {at(0, 0), at(23, 59), "23:59", "２３：５９"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // START records a time just once, so without this reset the later cases would be measured
        // from 23:50, the start of the first.
        p.STARTED = kFalse;
        p.CLOCKTEXT = Cp932();
        startAt(c.start);
        BUTTON2_ON(p);
        rt.setClock(c.now);
        wallClock(p);
        EXPECT_EQ(p.ELAPSEDTEXT, Cp932(c.saved));
        EXPECT_EQ(elapsedShown(), c.shown);
    }
}

TEST_F(WallClock, StartRecordsTheClockTimeOnce) {
    startAt(at(23, 59, 30));
    // 23 * 60 + 59 = 1439; the 30 seconds are dropped, not rounded up to midnight.
    EXPECT_EQ(p.STARTMIN, 1439);
    EXPECT_EQ(shown(p.STARTOBJ), "２３：５９");
    BUTTON2_ON(p);
    startAt(at(0, 5));
    EXPECT_EQ(p.STARTMIN, 1439);
    EXPECT_EQ(shown(p.STARTOBJ), "２３：５９");
}

TEST_F(WallClock, RedrawsNothingWithinTheSameMinute) {
    rt.setClock(at(10, 20, 0));
    wallClock(p);
    // A marker: it survives the next call only if that call leaves the control alone.
    rt.setText(p.CLOCKOBJ, Cp932("x"));
    rt.setClock(at(10, 20, 59));
    wallClock(p);
    EXPECT_EQ(shown(p.CLOCKOBJ), "x");
    rt.setClock(at(10, 21, 0));
    wallClock(p);
    EXPECT_EQ(shown(p.CLOCKOBJ), "１０：２１");
}

}  // namespace
}  // namespace zorabo
