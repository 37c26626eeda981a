// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/expiry_schedule.h"

#include <gtest/gtest.h>

namespace zorabo {
namespace {

using namespace std::chrono_literals;
using Steady = ExpirySchedule::Steady;

TEST(ExpirySchedule, CountsExpiriesFromTheMomentItStarted) {
    ExpirySchedule schedule(100ms, 10);
    const Steady::time_point on = Steady::now();
    schedule.start(on);
    EXPECT_EQ(schedule.nextEvent(), on + 1000ms);

    const struct {
        Steady::duration at;
        int fresh;
        Steady::duration nextEvent;
    } steps[] = {
        {99ms, 0, 1000ms},     // the first expiry has not fallen
        {100ms, 1, 1000ms},    //
        {999ms, 8, 1000ms},    // a system timer that fires early finds the count short
        {1000ms, 1, 2000ms},   // the tenth expiry: the event
        {3550ms, 25, 4000ms},  // a late wake catches up every expiry missed
        {3550ms, 0, 4000ms},   // none counted twice
    };
    for (const auto& step : steps) {
        EXPECT_EQ(schedule.take(on + step.at), step.fresh)
            << "at " << std::chrono::duration_cast<std::chrono::milliseconds>(step.at).count();
        EXPECT_EQ(schedule.nextEvent(), on + step.nextEvent);
    }
}

TEST(ExpirySchedule, StartingAgainCountsFromTheNewMoment) {
    ExpirySchedule schedule(100ms, 10);
    const Steady::time_point first = Steady::now();
    schedule.start(first);
    EXPECT_EQ(schedule.take(first + 750ms), 7);
    schedule.start(first + 5s);
    EXPECT_EQ(schedule.take(first + 5s + 950ms), 9);
    EXPECT_EQ(schedule.nextEvent(), first + 6s);
}

}  // namespace
}  // namespace zorabo
