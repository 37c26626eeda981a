// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading_log/run_log.h"

#include <algorithm>

namespace zorabo {

namespace {

// A stretch of no length yet, at `now`, with the reading as it stands.
LogRow rowAt(const Reading& reading, WallTime now, SegmentEnd how) {
    return LogRow{.startedUtc = now.utcSeconds,
                  .endedUtc = now.utcSeconds,
                  .utcOffsetSeconds = now.offsetSeconds,
                  .secondsAtStart = reading.seconds,
                  .secondsAtEnd = reading.seconds,
                  .pageAtStart = reading.page,
                  .pageReached = reading.page,
                  .startPage = reading.startPage,
                  .endPage = reading.endPage,
                  .interval = reading.interval,
                  .ended = how};
}

}  // namespace

RunLog::RunLog(int folder, bool enabled) : log_(folder), enabled_(enabled) {
    if (enabled_) {
        (void)log_.recover();
    }
}

void RunLog::started(const Reading& reading, WallTime now) {
    if (!enabled_ || open_) {
        return;
    }
    open_ = rowAt(reading, now, SegmentEnd::Recovered);
}

void RunLog::ticking(const Reading& reading, WallTime now) {
    if (open_ && reading.interval != open_->interval) {
        stopped(reading, now, SegmentEnd::Interval);
        started(reading, now);
    }
}

// Once a minute at most over every stretch of the program's life, however often the clock
// is stopped and started; a wall clock set back does not hold the next record off.
void RunLog::ticked(const Reading& reading, WallTime now) {
    if (!open_ || (recorded_ && now.utcSeconds - *recorded_ < kRecordPeriodSeconds &&
                   now.utcSeconds >= *recorded_)) {
        return;
    }
    recorded_ = now.utcSeconds;
    recordHeld_ = true;
    (void)log_.recordRun(rowUpTo(reading, now, SegmentEnd::Recovered));
}

void RunLog::stopped(const Reading& reading, WallTime now, SegmentEnd how) {
    if (!open_) {
        return;
    }
    const LogRow row = rowUpTo(reading, now, how);
    open_.reset();
    (void)log_.append(row);
    if (recordHeld_) {
        log_.dropRunRecord();
        recordHeld_ = false;
    }
}

void RunLog::reset(const Reading& before, WallTime now) {
    if (!enabled_ || open_ || (before.seconds == 0 && before.page == before.startPage)) {
        return;
    }
    (void)log_.append(rowAt(before, now, SegmentEnd::Reset));
}

// The stretch up to now. A wall clock set back meanwhile, or a count that went back (which
// a running clock never gives), still makes a row that reads back.
LogRow RunLog::rowUpTo(const Reading& reading, WallTime now, SegmentEnd how) const {
    LogRow row = *open_;
    row.endedUtc = std::max(now.utcSeconds, row.startedUtc);
    row.secondsAtEnd = std::max(reading.seconds, row.secondsAtStart);
    row.pageReached = reading.page;
    row.ended = how;
    return row;
}

}  // namespace zorabo
