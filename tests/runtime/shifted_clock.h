// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "desktop/system_clock.h"
#include "desktop/time_jumps.h"

namespace zorabo {

// The machine's clocks, with a time of day the test can set apart from the machine's, as
// when the system clock is set. Steady time and real timers go on as they are.
class ShiftedClock final : public Clock {
  public:
    [[nodiscard]] Steady::time_point now() const override { return systemClock().now(); }
    [[nodiscard]] std::chrono::milliseconds timeOfDay() const override {
        return ((systemClock().timeOfDay() + shift_) % kDay + kDay) % kDay;
    }
    // The time of day from now on, a multiple of the day away from the machine's.
    void setTimeOfDay(std::chrono::milliseconds ofDay) {
        shift_ = ofDay - systemClock().timeOfDay();
    }

  private:
    static constexpr std::chrono::milliseconds kDay = std::chrono::hours(24);
    std::chrono::milliseconds shift_{0};
};

// Jumps of the time of day that the test announces itself.
class ManualTimeJumps final : public TimeJumps {
  public:
    void watch(std::function<void()> jumped) override { jumped_ = std::move(jumped); }
    void jump() const { jumped_(); }

  private:
    std::function<void()> jumped_;
};

}  // namespace zorabo
