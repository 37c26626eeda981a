// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

// TIMER1's count: a base period of 100 ms, its TIMER event on every tenth expiry.
class TimerTicks {
  public:
    static constexpr int kBasePeriodMs = 100;
    static constexpr int kExpiriesPerTick = 10;

    // Switching on restarts the count; switching on while on changes nothing.
    // Returns whether the timer was off before (so the runtime starts its system timer).
    bool switchOn() {
        if (on_) {
            return false;
        }
        on_ = true;
        expiries_ = 0;
        return true;
    }
    void switchOff() { on_ = false; }
    [[nodiscard]] bool on() const { return on_; }

    // One expiry of the base period; true when it raises the TIMER event.
    bool expire() {
        if (!on_) {
            return false;
        }
        if (++expiries_ < kExpiriesPerTick) {
            return false;
        }
        expiries_ = 0;
        return true;
    }

  private:
    bool on_ = false;
    int expiries_ = 0;
};

}  // namespace zorabo
