// SPDX-License-Identifier: GPL-3.0-or-later
// Virtual time: the waits of the program, TIMER1, the wall-clock trigger, the driver and
// the end of the program.
#include <algorithm>
#include <limits>

#include "runtime/sim/sim_runtime.h"

namespace zorabo {

namespace {
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kWallClockPeriodMs = 1000;
}  // namespace

void SimRuntime::switchTimer(int index, bool on) {
    if (!on) {
        ticks_.switchOff();
    } else if (ticks_.switchOn()) {
        timerIndex_ = index;
        nextExpiry_ = now_ + TimerTicks::kBasePeriodMs;
    }
}

void SimRuntime::startWallClockTrigger() {
    nextWallClockTick_ = now_ + kWallClockPeriodMs;
}

void SimRuntime::wait(int hundredths) {
    throwIfEnding();
    if (!driverStarted_ && driver_ != nullptr) {
        driverStarted_ = true;
        driverAt_ = now_;
    }
    advanceTo(now_ + std::int64_t{10} * hundredths);
}

void SimRuntime::processMessages() {
    throwIfEnding();
    advanceTo(now_ + 1);
}

void SimRuntime::advanceTo(std::int64_t target) {
    for (;;) {
        const std::int64_t next = nextHappening();
        if (next > target) {
            now_ = std::max(now_, target);
            runWallClockIfDue();
            return;
        }
        now_ = std::max(now_, next);
        runHappeningsDue();
    }
}

std::int64_t SimRuntime::nextHappening() const {
    std::int64_t next = kNever;
    if (ticks_.on()) {
        next = std::min(next, nextExpiry_);
    }
    if (wallClockStarted()) {
        next = std::min(next, nextWallClockTick_);
    }
    if (driverAt_) {
        next = std::min(next, *driverAt_);
    }
    return next;
}

// Everything due at the current moment, in a fixed order: TIMER1's expiry, the wall-clock
// tick, the driver, the wall-clock routine.
void SimRuntime::runHappeningsDue() {
    if (ticks_.on() && nextExpiry_ <= now_) {
        nextExpiry_ += TimerTicks::kBasePeriodMs;
        if (ticks_.expire()) {
            raise(controls()[static_cast<std::size_t>(timerIndex_)].name, "TIMER");
        }
    }
    if (wallClockStarted() && nextWallClockTick_ <= now_) {
        nextWallClockTick_ += kWallClockPeriodMs;
        tickWallClock();
    }
    if (driverAt_ && *driverAt_ <= now_) {
        resumeDriver();
    }
    runWallClockIfDue();
}

void SimRuntime::resumeDriver() {
    driverAt_.reset();  // a wait inside what the driver does (MAINFORM_END) must not resume it
    driverAt_ = std::max(now_, driver_->resume());
    throwIfEnding();
}

void SimRuntime::close() {
    if (destroyed_) {
        return;
    }
    userClosed();
    destroyForm();
}

void SimRuntime::stopTimers() {
    ticks_.switchOff();
}

void SimRuntime::closeWithoutEnd() {
    destroyForm();
}

void SimRuntime::destroyForm() {
    destroyed_ = true;
    visible_ = false;
    focus_.reset();
}

}  // namespace zorabo
