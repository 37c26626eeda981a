// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/minute_trigger.h"

#include <chrono>

namespace zorabo {

namespace {
using std::chrono::milliseconds;
constexpr milliseconds kMinute = std::chrono::minutes(1);
// While a timer ticks once a second, its first tick after the change comes within this.
constexpr milliseconds kAfterTheTick{1100};
// How long before the change, timed on the steady clock, the ticks look at the time of day:
// far more than the two clocks can part in a minute.
constexpr milliseconds kLookAhead{1000};
}  // namespace

MinuteTrigger::MinuteTrigger(const Clock& clock, std::function<void()> due)
    : clock_(clock), due_(std::move(due)) {
    // A coarse timer may fire early, before the minute has changed.
    wake_.setTimerType(Qt::PreciseTimer);
    wake_.setSingleShot(true);
    QObject::connect(&wake_, &QTimer::timeout, [this] {
        takeChange();
        arm();
    });
}

void MinuteTrigger::start() {
    started_ = true;
    minute_ = minuteOfDay();
    arm();
}

void MinuteTrigger::stop() {
    started_ = false;
    wake_.stop();
}

void MinuteTrigger::timerTicked() {
    // Reading the time of day has the system check the time zone's file: only the ticks
    // from shortly before the change on look.
    if (started_ && clock_.now() >= lookFrom_ && minuteOfDay() != minute_) {
        takeChange();
        arm();
    }
}

void MinuteTrigger::setTimersTicking(bool ticking) {
    if (ticking != ticking_) {
        ticking_ = ticking;
        if (started_) {
            arm();
        }
    }
}

void MinuteTrigger::timeJumped() {
    if (started_) {
        takeChange();
        arm();
    }
}

long long MinuteTrigger::minuteOfDay() const {
    return clock_.timeOfDay() / kMinute;
}

void MinuteTrigger::takeChange() {
    const long long now = minuteOfDay();
    if (now != minute_) {
        minute_ = now;
        due_();
    }
}

void MinuteTrigger::arm() {
    if (!started_) {
        return;
    }
    const milliseconds intoMinute = clock_.timeOfDay() % kMinute;
    const milliseconds untilChange = kMinute - intoMinute;
    lookFrom_ = clock_.now() + untilChange - kLookAhead;
    wake_.start(ticking_ ? untilChange + kAfterTheTick : untilChange);
}

}  // namespace zorabo
