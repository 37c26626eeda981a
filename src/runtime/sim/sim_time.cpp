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

void SimRuntime::setTimer(ControlRef ref, Integer on) {
    (void)control(ref, ControlKind::Timer);
    if (on == kTrue) {
        if (ticks_.switchOn()) {
            nextExpiry_ = now_ + TimerTicks::kBasePeriodMs;
        }
    } else if (on == kFalse) {
        ticks_.switchOff();
        events_.withdraw(control(ref).name + "_TIMER");
    } else {
        throw RuntimeError(error_number::kInvalidValue, "the timer takes -1 or 0");
    }
}

void SimRuntime::startWallClock(std::function<void()> routine) {
    wallClock_.start(std::move(routine));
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

void SimRuntime::deliverEvent() {
    throwIfEnding();
    events_.deliverOne();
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
    if (wallClock_.started()) {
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
            events_.raise("TIMER1", "TIMER");
        }
    }
    if (wallClock_.started() && nextWallClockTick_ <= now_) {
        nextWallClockTick_ += kWallClockPeriodMs;
        wallClock_.tick();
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

void SimRuntime::runWallClockIfDue() {
    if (!events_.inHandler()) {
        wallClock_.runIfDue();
    }
}

void SimRuntime::endProgram() {
    destroyForm();
    throw ProgramEnd{0};
}

void SimRuntime::close() {
    if (destroyed_) {
        return;
    }
    try {
        events_.callNow(controls_[kFormIndex].name + "_END");
    } catch (...) {
        ending_ = std::current_exception();
    }
    destroyForm();
    if (!ending_) {
        ending_ = std::make_exception_ptr(ProgramEnd{0});
    }
}

void SimRuntime::destroyForm() {
    destroyed_ = true;
    visible_ = false;
    focus_.reset();
    ticks_.switchOff();
    events_.clear();
}

void SimRuntime::throwIfEnding() {
    if (ending_) {
        std::rethrow_exception(std::exchange(ending_, nullptr));
    }
}

}  // namespace zorabo
