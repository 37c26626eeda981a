// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

#include "platform/timed_sound.h"

namespace zorabo {

// The one source of time of the real window. The key state, the timed sounds, the timers'
// schedule and the waits read steady time through it, the time of day likewise, so that a
// test can hand the runtime a clock it sets itself and check its timing without sleeping.
// The runtime only reads it: real timers still wake it, and a wait ends only once the
// clock has passed the wait's end, so a test that waits must move its clock on.
class Clock {
  public:
    using Steady = std::chrono::steady_clock;

    virtual ~Clock() = default;
    // Steady time: never goes back, and a change of the system clock does not move it.
    [[nodiscard]] virtual Steady::time_point now() const = 0;
    // Local time of day since midnight, 0 up to 24 hours; it may step either way.
    [[nodiscard]] virtual std::chrono::milliseconds timeOfDay() const = 0;
};

// The clock's steady time in milliseconds, as the timed sounds read it.
[[nodiscard]] MillisecondClock millisecondsOf(const Clock& clock);

}  // namespace zorabo
