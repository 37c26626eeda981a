// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "reading_stats/reading_days.h"

namespace zorabo {

// The reading in the folder now: the page reached (the start-page field), the end page and
// the interval, as the settings file keeps them.
struct CurrentReading {
    std::int32_t pageReached = 0;
    std::int32_t endPage = 0;
    std::int32_t interval = 0;
};

// How many days the average reading time per day is taken over: the last 14 reading days, or
// all of them since the first day in the log where that is fewer.
inline constexpr int kAverageDays = 14;

struct FinishEstimate {
    std::int64_t pagesLeft = 0;
    std::int64_t secondsNeeded = 0;  // the pages left at the interval set
    int averageDays = 0;             // the days the average is over; 0: no day in the log yet
    double secondsPerDay = 0;        // the average reading time per day over them
    // The reading day on which the pages left are read, at that average: today when they
    // fit in what today has left of it (the average less what today read already), and
    // every later day taking a whole average. nullopt when the average is 0.
    std::optional<std::int64_t> finishDay;
};

// Days without reading count as 0 in the average, so that a week off shows in it.
[[nodiscard]] FinishEstimate estimateFinish(const CurrentReading& reading,
                                            std::span<const DayTotal> totals, std::int64_t today);

}  // namespace zorabo
