// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <functional>

#include "platform/clock.h"
#include "runtime/core/timer_ticks.h"
#include "runtime/qt/expiry_schedule.h"

namespace zorabo {

// The timer control: while on, its TIMER event comes on every tenth 100 ms expiry. The
// system timer is only woken for the expiry that completes an event; the expiries between
// are counted from the schedule when it fires.
class FormTimer {
  public:
    FormTimer(std::function<void()> raiseTimerEvent, const Clock& clock);

    void switchOn();
    void switchOff();
    [[nodiscard]] bool on() const { return ticks_.on(); }

  private:
    void expire();
    void armForNextEvent();

    std::function<void()> raiseTimerEvent_;
    const Clock& clock_;
    TimerTicks ticks_;
    ExpirySchedule schedule_;
    QTimer wake_;
};

}  // namespace zorabo
