// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "reading_log/log_row.h"

namespace zorabo {

// A reading day is a local date whose day starts at 04:00, so that a late night counts with
// its evening. It is numbered as days since 1970-01-01 (day 0), so that days subtract.
inline constexpr std::int64_t kDayStartsAtSeconds = 4 * 3600;

// The reading day of a moment, at the local offset from UTC of that moment.
[[nodiscard]] std::int64_t readingDayOf(std::int64_t utc, std::int32_t utcOffsetSeconds);

// A row's pages and reading time: the pages it turned and the seconds it counted. A row whose
// page went back (the start page typed lower) turned none.
[[nodiscard]] std::int64_t pagesRead(const LogRow& row);
[[nodiscard]] std::int64_t secondsRead(const LogRow& row);

struct DayTotal {
    std::int64_t day = 0;
    std::int64_t pages = 0;
    std::int64_t seconds = 0;
    friend bool operator==(const DayTotal&, const DayTotal&) = default;
};

// What was read on each reading day, in order of the days; only days with a row. A row counts
// on the reading day it started in. Time linear in the rows (and the log of the days).
[[nodiscard]] std::vector<DayTotal> dayTotals(std::span<const LogRow> rows);

// The `count` days up to and including `today`, oldest first, each with what was read on it
// (nothing on a day without a row), and their sum.
struct RecentDays {
    std::vector<DayTotal> days;
    DayTotal total;
};
[[nodiscard]] RecentDays recentDays(std::span<const DayTotal> totals, std::int64_t today,
                                    int count);

// A day read is one with pages turned or time counted. The current streak is the number of
// days read in a row that ends today, or yesterday while today has nothing yet.
[[nodiscard]] bool wasRead(const DayTotal& day);
[[nodiscard]] int currentStreak(std::span<const DayTotal> totals, std::int64_t today);

}  // namespace zorabo
