// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"

namespace zorabo {

// When a timer's base periods expire, counted from the moment it was switched on, so that
// an expiry the system timer delivers late is caught up and none is lost or added.
class ExpirySchedule {
  public:
    using Steady = Clock::Steady;

    ExpirySchedule(Steady::duration period, int expiriesPerEvent)
        : period_(period), expiriesPerEvent_(expiriesPerEvent) {}

    void start(Steady::time_point now) {
        start_ = now;
        taken_ = 0;
    }

    // The expiries that have fallen due by `now` and were not taken before.
    [[nodiscard]] int take(Steady::time_point now);

    // When the expiry falls that completes the next event's count.
    [[nodiscard]] Steady::time_point nextEvent() const;

  private:
    Steady::duration period_;
    int expiriesPerEvent_;
    Steady::time_point start_;
    long long taken_ = 0;
};

}  // namespace zorabo
