// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/wall_time.h"
#include "reading_log/log_file.h"

namespace zorabo {

// What a row takes from the timer as it shows it at one moment.
struct Reading {
    std::int32_t seconds = 0;  // the reading time counted
    std::int32_t page = 0;     // the current page
    std::int32_t startPage = 0;
    std::int32_t endPage = 0;
    std::int32_t interval = 0;
    friend bool operator==(const Reading&, const Reading&) = default;
};

// Keeps the log of one timer's runs: told when its clock starts, ticks and stops, it writes
// one row for each stretch the clock ran with unchanged settings, and keeps the record of
// the stretch in progress at most once a minute, on a tick. Switched off, it writes nothing.
class RunLog {
  public:
    // How often at most the record of the stretch in progress is replaced.
    static constexpr std::int64_t kRecordPeriodSeconds = 60;

    // A record left in the folder by a run that never ended goes into the log first.
    RunLog(int folder, bool enabled);

    // The clock starts: a stretch begins.
    void started(const Reading& reading, WallTime now);
    // A tick is about to be counted: where the interval has changed since the stretch began,
    // the stretch ends there and a new one begins with the new interval.
    void ticking(const Reading& reading, WallTime now);
    // A tick was counted: the record of the stretch is replaced when it is a minute old.
    void ticked(const Reading& reading, WallTime now);
    // The clock stops (how: stop, end, quit): the stretch's row.
    void stopped(const Reading& reading, WallTime now, SegmentEnd how);
    // Reset, with the clock stopped, from what the timer showed before it: a row of no
    // length that says where a reading was given up, when there was any.
    void reset(const Reading& before, WallTime now);

    [[nodiscard]] bool running() const { return open_.has_value(); }
    // Why the log could not be written; empty while it could (and while switched off).
    [[nodiscard]] const std::string& problem() const { return log_.problem(); }

  private:
    [[nodiscard]] LogRow rowUpTo(const Reading& reading, WallTime now, SegmentEnd how) const;

    ReadingLog log_;
    bool enabled_;
    std::optional<LogRow> open_;            // the stretch in progress, as begun
    std::optional<std::int64_t> recorded_;  // when a record was last replaced
    bool recordHeld_ = false;               // the stretch in progress has its record
};

}  // namespace zorabo
