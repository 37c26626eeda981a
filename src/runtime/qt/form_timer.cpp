#include "runtime/qt/form_timer.h"

#include <algorithm>
#include <chrono>

namespace zorabo {

namespace {
using Clock = ExpirySchedule::Clock;
}

FormTimer::FormTimer(std::function<void()> raiseTimerEvent)
    : raiseTimerEvent_(std::move(raiseTimerEvent)),
      schedule_(std::chrono::milliseconds(TimerTicks::kBasePeriodMs),
                TimerTicks::kExpiriesPerTick) {
    // A coarse timer may fire early; the schedule would then wait for the next one.
    wake_.setTimerType(Qt::PreciseTimer);
    wake_.setSingleShot(true);
    QObject::connect(&wake_, &QTimer::timeout, [this] { expire(); });
}

void FormTimer::switchOn() {
    if (ticks_.switchOn()) {
        schedule_.start(Clock::now());
        armForNextEvent();
    }
}

void FormTimer::switchOff() {
    ticks_.switchOff();
    wake_.stop();
}

void FormTimer::expire() {
    for (int fresh = schedule_.take(Clock::now()); fresh > 0; --fresh) {
        if (ticks_.expire()) {
            raiseTimerEvent_();
        }
    }
    armForNextEvent();
}

void FormTimer::armForNextEvent() {
    const auto remaining = schedule_.nextEvent() - Clock::now();
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    wake_.start(static_cast<int>(std::max<long long>(ms, 0)));
}

}  // namespace zorabo
