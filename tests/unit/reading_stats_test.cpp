// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reading_stats/finish_estimate.h"
#include "reading_stats/log_lines.h"
#include "reading_stats/reading_days.h"
#include "reading_stats/reading_folders.h"
#include "reading_stats/sessions.h"
#include "scratch_folder.h"

namespace zorabo {
namespace {

using namespace std::chrono;

// Checks the reading statistics from single log rows up to the finish estimate, and the log file
// those rows are kept in. The calculation tests build rows from local dates and times, group them
// into reading days or sessions, and compare the results with totals worked out by hand. The log
// tests write real files in a scratch folder and edit them behind the reader's back, so the order
// of append, refresh and remove matters there. The builder `reading` serves both halves, so
// changing its defaults shifts expected values across the tests.
constexpr std::int32_t kHour = 3600;

// The day number of a date, and the UTC seconds of a local time on it at an offset.
std::int64_t dayOf(year_month_day date) {
    // Days are counted from 1 January 1970, which is day 0, so neighbouring dates differ by
    // exactly 1 and tests can write `dayOf(jan4) - 1`.
    return sys_days{date}.time_since_epoch().count();
}
std::int64_t utcAt(year_month_day date, int hour, int minute, std::int32_t offset) {
    // Local time runs ahead of UTC by the offset, so the offset is taken off: 00:30 on 4 January
    // at +9 hours becomes 15:30 UTC on the 3rd.
    return dayOf(date) * 86400 + hour * 3600 + minute * 60 - offset;
}

// A row read from `localHour` on `date` for `minutes`, turning `pages`.
LogRow reading(year_month_day date, int hour, int minute, std::int32_t offset, int minutes,
               int pages, SegmentEnd ended = SegmentEnd::Stop, int firstPage = 1) {
    const std::int64_t start = utcAt(date, hour, minute, offset);
    // The timer's seconds equal the wall clock time here, so a row has no pauses inside it; pauses
    // arise only between rows. The interval of 60 seconds a page is a fixed setting and need not
    // match `minutes` and `pages`.
    return LogRow{.startedUtc = start,
                  .endedUtc = start + minutes * 60,
                  .utcOffsetSeconds = offset,
                  .secondsAtStart = 0,
                  .secondsAtEnd = minutes * 60,
                  .pageAtStart = firstPage,
                  .pageReached = firstPage + pages,
                  .startPage = firstPage,
                  .endPage = 300,
                  .interval = 60,
                  .ended = ended};
}

// Each case goes from local time to UTC and back through the row's offset. 03:00 at -5 hours is
// 08:00 UTC on the 4th, yet belongs to the 3rd; a day taken from UTC alone would get it wrong.
TEST(ReadingDays, StartAtFourInTheMorningLocalTime) {
    const auto jan4 = 2027y / January / 4;
    struct Case {
        int hour, minute;
        std::int32_t offset;
        std::int64_t day;
    } cases[] = {
        {4, 0, 0, dayOf(jan4)},
        {3, 59, 0, dayOf(jan4) - 1},
        {23, 59, 0, dayOf(jan4)},
        {0, 30, 9 * kHour, dayOf(jan4) - 1},  // after midnight in Tokyo: the evening before
        {4, 0, 9 * kHour, dayOf(jan4)},
        {3, 0, -5 * kHour, dayOf(jan4) - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readingDayOf(utcAt(jan4, c.hour, c.minute, c.offset), c.offset), c.day)
            << c.hour << ":" << c.minute << " at " << c.offset;
    }
}

// Totals come back oldest first whatever the order of the rows: December is passed in last but
// takes index 0, which puts 10 January at index 1.
TEST(ReadingDays, TotalsPerDayAndTheLastDays) {
    const auto d = 2027y / January / 10;
    const std::vector<LogRow> rows{
        reading(d, 20, 0, 0, 30, 10),
        reading(d, 23, 0, 0, 60, 20),
        reading(2027y / January / 11, 2, 0, 0, 15, 5),  // after midnight: still the 10th
        reading(2027y / January / 12, 9, 0, 0, 10, 3),
        reading(2026y / December / 1, 9, 0, 0, 99, 99),  // long before the window
    };
    const std::vector<DayTotal> totals = dayTotals(rows);
    ASSERT_EQ(totals.size(), 3U);
    // Three rows add up here: 10 + 20 + 5 pages and 30 + 60 + 15 minutes, the last of them read at
    // 02:00 on the 11th.
    EXPECT_EQ(totals[1], (DayTotal{dayOf(d), 35, 105 * 60}));

    // Seven days ending with the 13th run from the 7th to the 13th, so index 3 is the 10th and
    // index 5 the 12th. Days without a total are filled in as zeros, today included.
    const RecentDays week = recentDays(totals, dayOf(2027y / January / 13), 7);
    ASSERT_EQ(week.days.size(), 7U);
    EXPECT_EQ(week.days.front().day, dayOf(2027y / January / 7));
    EXPECT_EQ(week.days[3], (DayTotal{dayOf(d), 35, 105 * 60}));
    EXPECT_EQ(week.days[5], (DayTotal{dayOf(2027y / January / 12), 3, 600}));
    EXPECT_EQ(week.days[6], (DayTotal{dayOf(2027y / January / 13), 0, 0}));
    // 35 + 3 pages and 105 + 10 minutes; the 99 of December stay out of the window's sum.
    EXPECT_EQ(week.total.pages, 38);
    EXPECT_EQ(week.total.seconds, 115 * 60);
}

TEST(ReadingDays, PagesThatWentBackCountNone) {
    LogRow row = reading(2027y / January / 10, 20, 0, 0, 30, 0, SegmentEnd::Stop, 50);
    // Going from page 50 to page 10 would give -40 pages; the count stops at 0 so that a jump back
    // takes nothing off a day's total, while the time still counts.
    row.pageReached = 10;
    EXPECT_EQ(pagesRead(row), 0);
    EXPECT_EQ(secondsRead(row), 1800);
}

// A streak may end today or yesterday, so a day that has only just begun does not break it; with
// the last reading two days ago it is 0.
TEST(ReadingDays, Streak) {
    const std::int64_t today = dayOf(2027y / January / 20);
    const auto on = [](std::int64_t day, std::int64_t seconds) {
        // Pages are 0 in every total, so it is the seconds alone that make a day count as read.
        return DayTotal{day, 0, seconds};
    };
    struct Case {
        const char* what;
        std::vector<DayTotal> totals;
        int streak;
    } cases[] = {
        {"nothing read", {}, 0},
        {"today only", {on(today, 60)}, 1},
        {"yesterday, not yet today", {on(today - 2, 60), on(today - 1, 60)}, 2},
        {"a gap breaks it", {on(today - 3, 60), on(today - 1, 60), on(today, 60)}, 2},
        {"two days ago only", {on(today - 2, 60)}, 0},
        {"a day with a row but nothing read", {on(today - 1, 60), on(today, 0)}, 1},
        {"days after today do not count", {on(today, 60), on(today + 1, 60)}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(currentStreak(c.totals, today), c.streak) << c.what;
    }
}

// The first two rows end in Stop and Interval and the session goes on; the third ends in Reset, so
// the fourth opens a new one. The fourth ends in Stop again, and only the change of reading day
// separates it from the last row.
TEST(Sessions, JoinUntilResetEndQuitOrANewDay) {
    const auto d = 2027y / January / 10;
    LogRow first = reading(d, 20, 0, 0, 10, 10);
    LogRow second = reading(d, 20, 20, 0, 10, 10, SegmentEnd::Interval, 11);
    second.interval = 30;
    LogRow third = reading(d, 20, 40, 0, 10, 20, SegmentEnd::Reset, 21);
    LogRow fourth = reading(d, 21, 0, 0, 5, 5, SegmentEnd::Stop, 1);
    LogRow nextDay = reading(2027y / January / 11, 9, 0, 0, 5, 5, SegmentEnd::Quit, 6);
    const std::vector<Session> sessions =
        sessionsOf(std::vector<LogRow>{first, second, third, fourth, nextDay});
    ASSERT_EQ(sessions.size(), 3U);
    EXPECT_EQ(sessions[0].rowCount, 3U);
    EXPECT_EQ(sessions[0].pages, 40);
    // Only the three rows of 10 minutes count here; the two pauses of 10 minutes between them do
    // not.
    EXPECT_EQ(sessions[0].secondsCounted, 30 * 60);
    // The second row's interval of 30 does not replace the 60 the session began with.
    EXPECT_EQ(sessions[0].interval, 60);
    // 20:00 to 20:50 with the pauses, over 40 pages.
    EXPECT_DOUBLE_EQ(*sessions[0].secondsPerPage(), 50 * 60 / 40.0);
    EXPECT_EQ(sessions[1].firstRow, 3U);
    EXPECT_EQ(sessions[1].rowCount, 1U);
    EXPECT_EQ(sessions[2].firstRow, 4U);

    // With no page turned there is nothing to divide by, so the pace has no value instead of being
    // zero or infinite.
    LogRow none = reading(d, 22, 0, 0, 5, 0);
    EXPECT_FALSE(sessionsOf(std::vector<LogRow>{none}).front().secondsPerPage());
}

// The average spreads the seconds read over the days from the first reading day in the window to
// today. What is left of today's average is used first, then whole days follow. With 1800 seconds
// read yesterday the average is 1800 / 2 = 900; today takes 900 of the 3600 needed, and the other
// 2700 take three more days, to 1 April.
TEST(FinishEstimate, Cases) {
    const auto today = 2027y / March / 29;
    constexpr std::int32_t kWinter = kHour;      // +01:00
    constexpr std::int32_t kSummer = 2 * kHour;  // +02:00 from 28 March
    // 161 - 101 leaves 60 pages, at 60 seconds each 3600 seconds; every case shares this, so only
    // the reading history and the clock change the finish day.
    const CurrentReading book{.pageReached = 101, .endPage = 161, .interval = 60};  // one hour left
    struct Case {
        const char* what;
        std::vector<LogRow> rows;
        std::int64_t now;
        std::int32_t nowOffset;
        // Days are counted with both ends, today included, and at most 14: from 16 to 29 March is
        // 14, and 280 minutes over them give 1200 seconds a day.
        int averageDays;
        double secondsPerDay;
        std::optional<year_month_day> finish;
    } cases[] = {
        {"no reading days yet", {}, utcAt(today, 12, 0, kSummer), kSummer, 0, 0, std::nullopt},
        {"one day, today: a day's average is read already",
         {reading(today, 9, 0, kSummer, 30, 30)},
         utcAt(today, 12, 0, kSummer),
         kSummer,
         1,
         1800,
         2027y / March / 31},
        {"one day, yesterday: half an average is left for today",
         {reading(2027y / March / 28, 20, 0, kSummer, 30, 30)},
         utcAt(today, 12, 0, kSummer),
         kSummer,
         2,
         900,
         2027y / April / 1},
        {"at 03:59 it is still yesterday",
         {reading(2027y / March / 28, 20, 0, kSummer, 60, 60)},
         utcAt(today, 3, 59, kSummer),
         kSummer,
         1,
         3600,
         2027y / March / 29},
        {"at 04:00 a new day has begun",
         {reading(2027y / March / 28, 20, 0, kSummer, 60, 60)},
         utcAt(today, 4, 0, kSummer),
         kSummer,
         2,
         1800,
         2027y / March / 30},
        {"the average over 14 days, the days not read as 0; older days left out",
         {reading(2027y / March / 1, 20, 0, kWinter, 600, 1),
          reading(2027y / March / 16, 20, 0, kWinter, 140, 1),
          reading(2027y / March / 20, 20, 0, kWinter, 140, 1)},
         utcAt(today, 12, 0, kSummer),
         kSummer,
         14,
         1200,
         2027y / March / 31},
        {"a change of summer time: each row's day at its own offset",
         {reading(2027y / March / 27, 3, 30, kWinter, 30, 30),  // the 26th's night
          reading(today, 4, 30, kSummer, 30, 30)},
         utcAt(today, 12, 0, kSummer),
         kSummer,
         4,
         900,
         2027y / April / 2},
    };
    for (const Case& c : cases) {
        // In the summer time case both rows start at 02:30 UTC, but their own offsets put one on
        // the 26th and the other on the 29th: four days, 3600 / 4 = 900. Using today's offset for
        // both would move the first to the 27th.
        const std::vector<DayTotal> totals = dayTotals(c.rows);
        const FinishEstimate estimate =
            estimateFinish(book, totals, readingDayOf(c.now, c.nowOffset));
        EXPECT_EQ(estimate.pagesLeft, 60) << c.what;
        EXPECT_EQ(estimate.secondsNeeded, 3600) << c.what;
        EXPECT_EQ(estimate.averageDays, c.averageDays) << c.what;
        EXPECT_DOUBLE_EQ(estimate.secondsPerDay, c.secondsPerDay) << c.what;
        // Without any reading day there is no average to divide by, so the estimate must leave the
        // finish day unset.
        if (c.finish) {
            EXPECT_EQ(estimate.finishDay, dayOf(*c.finish)) << c.what;
        } else {
            EXPECT_FALSE(estimate.finishDay) << c.what;
        }
    }
}

// No pages are left, so the answer is today, day 105, even though the last reading was on day 100.
TEST(FinishEstimate, AReadingAtItsEndIsFinishedToday) {
    const std::vector<DayTotal> totals{{100, 10, 600}};
    const FinishEstimate estimate =
        estimateFinish({.pageReached = 300, .endPage = 300, .interval = 60}, totals, 105);
    EXPECT_EQ(estimate.pagesLeft, 0);
    EXPECT_EQ(estimate.finishDay, 105);
}

class LogLinesTest : public testing::Test {
  protected:
    // Declared first because `folder` and then `path` are initialised from it, in this order.
    ScratchFolder scratch{"reading-stats"};
    std::filesystem::path folder = scratch.path();
    std::string path = (folder / kLogFileName).string();

    void append(const std::string& text) const {
        // The stream is a temporary that closes at the end of the statement, so the text is in the
        // file before the next refresh. Binary mode keeps line ends as given, which the exact
        // comparisons rely on.
        std::ofstream(path, std::ios::binary | std::ios::app) << text;
    }
    [[nodiscard]] std::string content() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    [[nodiscard]] std::vector<std::filesystem::path> entries() const {
        std::vector<std::filesystem::path> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    // Each n gives its own start hour and page count, so rows made with different numbers never
    // compare equal.
    static LogRow row(int n) { return reading(2027y / January / 10, 8 + n, 0, 0, 10, n); }
};

TEST_F(LogLinesTest, FollowsAppendsAndKeepsATornLineForLater) {
    LogLines log(path);
    EXPECT_FALSE(log.refresh());  // no file: an empty log
    EXPECT_TRUE(log.error().empty());

    const std::string torn = encodeLogRow(row(2));
    append(logHeaderLine() + encodeLogRow(row(1)) + torn.substr(0, 10));
    EXPECT_TRUE(log.refresh());
    EXPECT_EQ(log.rows(), std::vector<LogRow>{row(1)});
    // The ten characters without a line end count as skipped for now, but must be read again once
    // the rest arrives.
    EXPECT_EQ(log.skipped(), 1);

    append(torn.substr(10) + "not,a,row\r\n");
    EXPECT_TRUE(log.refresh());
    EXPECT_EQ(log.rows(), (std::vector<LogRow>{row(1), row(2)}));
    // Still 1, but for another line: the torn one has become row 2, and the malformed one now
    // counts in its place.
    EXPECT_EQ(log.skipped(), 1);
    EXPECT_FALSE(log.refresh());  // nothing new
}

TEST_F(LogLinesTest, AReplacedFileIsReadAgainWhole) {
    append(logHeaderLine() + encodeLogRow(row(1)) + encodeLogRow(row(2)));
    LogLines log(path);
    log.refresh();
    const std::string other = folder / "other";
    // Written beside the log and closed before the rename, so the path switches to a complete file
    // that holds fewer rows than the one already read.
    std::ofstream(other, std::ios::binary) << logHeaderLine() << encodeLogRow(row(3));
    std::filesystem::rename(other, path);
    EXPECT_TRUE(log.refresh());
    EXPECT_EQ(log.rows(), std::vector<LogRow>{row(3)});
}

TEST_F(LogLinesTest, RemoveAndClearKeepEveryOtherLineAndReplaceTheFile) {
    const std::string handEdited = "1,2,3\n";
    const std::string torn = encodeLogRow(row(4)).substr(0, 12);
    append(logHeaderLine() + encodeLogRow(row(1)) + handEdited + encodeLogRow(row(2)) +
           encodeLogRow(row(3)) + torn);
    LogLines log(path);
    log.refresh();
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    // Indices count the parsed rows, not the lines of the file: 0 and 2 are rows 1 and 3, as the
    // hand-edited line between them has no index.
    const std::vector<std::size_t> gone{0, 2};
    ASSERT_TRUE(log.remove(gone)) << log.error();
    EXPECT_EQ(content(), logHeaderLine() + handEdited + encodeLogRow(row(2)) + torn);
    EXPECT_EQ(log.rows(), std::vector<LogRow>{row(2)});
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the old one
    // No temporary file may remain beside the log.
    EXPECT_EQ(entries(), std::vector<std::filesystem::path>{kLogFileName});

    // A row the timer appended after the last read goes over with the rest.
    append(encodeLogRow(row(4)).substr(12) + encodeLogRow(row(5)));
    // Clearing drops the rows known from the last read, here only row 2. Row 4, whose torn start
    // was completed just now, and row 5 were never read, so they stay.
    ASSERT_TRUE(log.clear()) << log.error();
    EXPECT_EQ(content(),
              logHeaderLine() + handEdited + encodeLogRow(row(4)) + encodeLogRow(row(5)));
}

TEST_F(LogLinesTest, AFailedReplaceLeavesTheFileAsItWas) {
    append(logHeaderLine() + encodeLogRow(row(1)));
    LogLines log(path);
    log.refresh();
    // A folder where the temporary file would go: it cannot be made, even by root.
    std::filesystem::create_directory(path + ".tmp");
    EXPECT_FALSE(log.remove(std::vector<std::size_t>{0}));
    EXPECT_THAT(log.error(), testing::HasSubstr(path));
    EXPECT_EQ(content(), logHeaderLine() + encodeLogRow(row(1)));
    // The rows in memory must still match the file after a failure, or later indices would point
    // at the wrong rows.
    EXPECT_EQ(log.rows(), std::vector<LogRow>{row(1)});
}

TEST_F(LogLinesTest, ALogReplacedSinceItWasReadIsNotEdited) {
    append(logHeaderLine() + encodeLogRow(row(1)) + encodeLogRow(row(2)));
    LogLines log(path);
    log.refresh();
    const std::string other = logHeaderLine() + encodeLogRow(row(3)) + encodeLogRow(row(4));
    // Overwriting in place keeps the same inode, unlike a rename, so the change has to be noticed
    // in another way.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
    // Index 0 meant row 1 when it was chosen but would now hit row 3, so the removal is refused.
    EXPECT_FALSE(log.remove(std::vector<std::size_t>{0}));
    EXPECT_THAT(log.error(), testing::HasSubstr("changed meanwhile"));
    EXPECT_EQ(content(), other);
    EXPECT_EQ(log.rows(), (std::vector<LogRow>{row(3), row(4)}));  // read again
}

// The data folder is pointed at the scratch folder before the first call, so the list is written
// there and not in the user's own data.
TEST_F(LogLinesTest, TheFoldersListTakesEachFolderOnce) {
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    std::string error;
    EXPECT_TRUE(addReadingFolder("/books/one", error));
    EXPECT_TRUE(addReadingFolder("/books/two", error));
    // Adding a folder again succeeds without a second entry; the path with a line break also
    // returns true, yet is not listed.
    EXPECT_TRUE(addReadingFolder("/books/one", error));
    EXPECT_TRUE(addReadingFolder("/books/a\nb", error));
    EXPECT_EQ(readingFolders(), (std::vector<std::string>{"/books/one", "/books/two"}));
    EXPECT_EQ(readingFoldersFile(), (folder / "zorabo/reading-folders").string());
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace zorabo
