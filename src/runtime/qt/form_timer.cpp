// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/form_timer.h"

#include <algorithm>
#include <chrono>

namespace zorabo {

FormTimer::FormTimer(std::function<void()> raiseTimerEvent, const Clock& clock)
    : raiseTimerEvent_(std::move(raiseTimerEvent)),
      clock_(clock),
      schedule_(std::chrono::milliseconds(TimerTicks::kBasePeriodMs),
                TimerTicks::kExpiriesPerTick) {
    // A coarse timer may fire early; the schedule would then wait for the next one.
    wake_.setTimerType(Qt::PreciseTimer);
    // Each wake arms the next one from the schedule, so a late wake does not push back those after
    // it.
    wake_.setSingleShot(true);
    QObject::connect(&wake_, &QTimer::timeout, [this] { expire(); });
}

void FormTimer::switchOn() {
    if (ticks_.switchOn()) {
        schedule_.start(clock_.now());
        armForNextEvent();
    }
}

void FormTimer::switchOff() {
    ticks_.switchOff();
    wake_.stop();
}

void FormTimer::expire() {
    // A late wake catches up here: 20 expiries taken at once, at ten per event, raise two events
    // in a row.
    for (int fresh = schedule_.take(clock_.now()); fresh > 0; --fresh) {
        if (ticks_.expire()) {
            raiseTimerEvent_();
        }
    }
    armForNextEvent();
}

void FormTimer::armForNextEvent() {
    const auto remaining = schedule_.nextEvent() - clock_.now();
    // Rounded up, since a wake even a fraction of a millisecond early would find the completing
    // expiry not yet due. An event already overdue gives a negative wait, which becomes 0.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    wake_.start(static_cast<int>(std::max<long long>(ms, 0)));
}

}  // namespace zorabo
