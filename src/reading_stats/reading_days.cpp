// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading_stats/reading_days.h"

#include <algorithm>
#include <map>

namespace zorabo {

namespace {

// Sorts log rows into reading days and answers questions about the totals. dayTotals files each
// row under the day readingDayOf gives for its start; recentDays and currentStreak then search the
// result by binary search, so they need it in ascending order with one entry a day. No state is
// kept between calls.
constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    // Division truncates towards zero, so a negative remainder needs one less: -1 / 86400 is 0,
    // but the moment belongs to day -1.
    return value % divisor < 0 ? quotient - 1 : quotient;
}

}  // namespace

std::int64_t readingDayOf(std::int64_t utc, std::int32_t utcOffsetSeconds) {
    // At 03:00 local time on 2 January 1970, 97200 - 14400 = 82800 seconds, which is still day 0.
    return floorDivide(utc + utcOffsetSeconds - kDayStartsAtSeconds, kSecondsPerDay);
}

std::int64_t pagesRead(const LogRow& row) {
    return std::max<std::int64_t>(0, std::int64_t{row.pageReached} - row.pageAtStart);
}

std::int64_t secondsRead(const LogRow& row) {
    return std::max<std::int64_t>(0, std::int64_t{row.secondsAtEnd} - row.secondsAtStart);
}

std::vector<DayTotal> dayTotals(std::span<const LogRow> rows) {
    std::map<std::int64_t, DayTotal> days;
    for (const LogRow& row : rows) {
        const std::int64_t day = readingDayOf(row.startedUtc, row.utcOffsetSeconds);
        DayTotal& total = days.try_emplace(day, DayTotal{day, 0, 0}).first->second;
        total.pages += pagesRead(row);
        total.seconds += secondsRead(row);
    }
    std::vector<DayTotal> ordered;
    ordered.reserve(days.size());
    // The map iterates by key, which gives the ascending order the searches below rely on.
    for (const auto& [day, total] : days) {
        ordered.push_back(total);
    }
    return ordered;
}

RecentDays recentDays(std::span<const DayTotal> totals, std::int64_t today, int count) {
    RecentDays recent;
    const std::int64_t first = today - count + 1;
    auto it =
        std::lower_bound(totals.begin(), totals.end(), first,
                         [](const DayTotal& total, std::int64_t day) { return total.day < day; });
    for (std::int64_t day = first; day <= today; ++day) {
        DayTotal total{day, 0, 0};
        if (it != totals.end() && it->day == day) {
            // `it` moves on only when its day is matched, so one pass serves the whole range; a
            // day without an entry keeps its zeros.
            total = *it++;
        }
        recent.total.pages += total.pages;
        recent.total.seconds += total.seconds;
        recent.days.push_back(total);
    }
    recent.total.day = today;
    return recent;
}

bool wasRead(const DayTotal& day) {
    return day.pages > 0 || day.seconds > 0;
}

int currentStreak(std::span<const DayTotal> totals, std::int64_t today) {
    const auto readOn = [&](std::int64_t day) {
        const auto it = std::lower_bound(
            totals.begin(), totals.end(), day,
            [](const DayTotal& total, std::int64_t wanted) { return total.day < wanted; });
        return it != totals.end() && it->day == day && wasRead(*it);
    };
    // An unread today does not break the streak: counting then starts at yesterday, and gives 0 if
    // that was not read either.
    std::int64_t day = readOn(today) ? today : today - 1;
    int streak = 0;
    for (; readOn(day); --day) {
        ++streak;
    }
    return streak;
}

}  // namespace zorabo
