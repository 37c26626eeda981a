// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace zorabo {

// A clock that stands still until the test moves it: steady time and the time of day go on
// together, and the time of day can also step alone, as when the system clock is set.
class ManualClock final : public Clock {
  public:
    [[nodiscard]] Steady::time_point now() const override { return steady_; }
    [[nodiscard]] std::chrono::milliseconds timeOfDay() const override { return ofDay_; }

    void advance(Steady::duration by) {
        steady_ += by;
        ofDay_ = (ofDay_ + std::chrono::duration_cast<std::chrono::milliseconds>(by)) % kDay;
    }
    void setTimeOfDay(std::chrono::milliseconds ofDay) { ofDay_ = ofDay % kDay; }

  private:
    static constexpr std::chrono::milliseconds kDay = std::chrono::hours(24);
    Steady::time_point steady_ = Steady::now();
    std::chrono::milliseconds ofDay_ = std::chrono::hours(10);
};

}  // namespace zorabo
