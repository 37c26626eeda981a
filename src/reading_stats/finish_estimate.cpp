// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading_stats/finish_estimate.h"

#include <algorithm>
#include <cmath>

namespace zorabo {

// Works out the pages left and the time they need, then spreads that time over days at the recent
// average. The totals must be in day order, as the first one is taken for the start of the log.
// With no day up to today, or an average of 0, it returns early without a finish day.
FinishEstimate estimateFinish(const CurrentReading& reading, std::span<const DayTotal> totals,
                              std::int64_t today) {
    FinishEstimate estimate;
    estimate.pagesLeft =
        std::max<std::int64_t>(0, std::int64_t{reading.endPage} - reading.pageReached);
    estimate.secondsNeeded = estimate.pagesLeft * std::max<std::int64_t>(0, reading.interval);
    if (totals.empty() || totals.front().day > today) {
        return estimate;
    }
    const std::int64_t first = std::max(today - kAverageDays + 1, totals.front().day);
    estimate.averageDays = static_cast<int>(today - first + 1);
    std::int64_t sum = 0;
    std::int64_t readToday = 0;
    for (const DayTotal& day : totals) {
        if (day.day >= first && day.day <= today) {
            sum += day.seconds;
        }
        if (day.day == today) {
            readToday = day.seconds;
        }
    }
    estimate.secondsPerDay = static_cast<double>(sum) / estimate.averageDays;
    if (estimate.secondsPerDay <= 0) {
        return estimate;
    }
    const double leftToday = std::max(0.0, estimate.secondsPerDay - static_cast<double>(readToday));
    const double beyondToday = static_cast<double>(estimate.secondsNeeded) - leftToday;
    // With 1800 seconds a day, 600 read today and 5000 needed, 1200 fit today and 3800 remain: 2.1
    // days, rounded up to today + 3.
    estimate.finishDay =
        beyondToday <= 0
            ? today
            : today + static_cast<std::int64_t>(std::ceil(beyondToday / estimate.secondsPerDay));
    return estimate;
}

}  // namespace zorabo
