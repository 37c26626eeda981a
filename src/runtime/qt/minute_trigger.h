// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <functional>

#include "platform/clock.h"

namespace zorabo {

// Makes the wall-clock routine due when what it shows can change: at each change of the
// minute of the time of day, and after the time of day jumped. While a form timer ticks,
// the change is taken with the first tick after it, so that the loop wakes once for both;
// a wake of its own a little later covers ticks that are late.
class MinuteTrigger {
  public:
    MinuteTrigger(const Clock& clock, std::function<void()> due);

    void start();
    void stop();
    // A form timer's tick, or a form timer switched on or off.
    void timerTicked();
    void setTimersTicking(bool ticking);
    // The time of day may have jumped: due at once if the minute changed, and the next
    // change is timed from the new time.
    void timeJumped();

  private:
    [[nodiscard]] long long minuteOfDay() const;
    void takeChange();
    void arm();

    const Clock& clock_;
    std::function<void()> due_;
    QTimer wake_;
    long long minute_ = -1;                 // the minute of the time of day at the last look
    Clock::Steady::time_point lookFrom_{};  // a tick looks from here on
    bool started_ = false;
    bool ticking_ = false;
};

}  // namespace zorabo
