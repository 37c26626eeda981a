// SPDX-License-Identifier: GPL-3.0-or-later
// The reading log the real program writes, run by run, as a user drives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "platform/wall_time.h"
#include "read_file.h"
#include "reading_log/log_file.h"
#include "reading_log/log_row.h"

namespace zorabo::support {

void PrintTo(const LogRow& r, std::ostream* out) {
    *out << encodeLogRow(r);
}

namespace {

using std::chrono::milliseconds;

class RunRows : public EndToEndTest<> {
  protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        startedAt_ = systemWallTime().utcSeconds;
    }

    [[nodiscard]] std::vector<LogRow> rows() const {
        const std::filesystem::path log = timer->folder() / std::string(kLogFileName);
        return std::filesystem::exists(log) ? parseLog(readFile(log)).rows : std::vector<LogRow>{};
    }

    // Waits until the log has `count` rows, and gives them.
    [[nodiscard]] std::vector<LogRow> rowsOnceThereAre(
        std::size_t count, milliseconds bound = milliseconds(15000)) const {
        std::vector<LogRow> found;
        EXPECT_TRUE(eventually(
            [&] {
                found = rows();
                return found.size() >= count;
            },
            bound))
            << "the log has " << found.size() << " rows, not " << count;
        return found;
    }

    // Presses START (with the focus on it) unless the run goes on, and waits for the page
    // shown to turn.
    void readOnePage(bool press = true) const {
        const QImage before = timer->controlImage("TEXT2");
        if (press) {
            timer->press("space");
        }
        ASSERT_TRUE(
            eventually([&] { return timer->controlImage("TEXT2") != before; }, milliseconds(15000)))
            << "no page turned";
    }

    // What every row of one start of the program shares: the wall clock of this test, in
    // this zone, and the counts going on from row to row.
    void expectOneReading(const std::vector<LogRow>& rows) const {
        const WallTime now = systemWallTime();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_GE(rows[i].startedUtc, startedAt_);
            EXPECT_LE(rows[i].endedUtc, now.utcSeconds);
            EXPECT_EQ(rows[i].utcOffsetSeconds, now.offsetSeconds);
            // A counted second takes one second of the wall clock, and a start two more.
            EXPECT_LE(rows[i].secondsAtEnd - rows[i].secondsAtStart,
                      rows[i].endedUtc - rows[i].startedUtc + 1);
            if (i > 0) {
                EXPECT_GE(rows[i].startedUtc, rows[i - 1].endedUtc);
                EXPECT_EQ(rows[i].secondsAtStart, rows[i - 1].secondsAtEnd);
                EXPECT_EQ(rows[i].pageAtStart, rows[i - 1].pageReached);
            }
        }
    }

    std::int64_t startedAt_ = 0;
};

TEST_F(RunRows, ARunToItsEndPageThenAReset) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,1,3,1,0,\"00:00\"\r\n"));
    ASSERT_NO_FATAL_FAILURE(runToTheEndPage());
    std::vector<LogRow> found = rowsOnceThereAre(1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ended, SegmentEnd::End);
    EXPECT_EQ(found[0].pageAtStart, 1);
    EXPECT_EQ(found[0].pageReached, 3);
    EXPECT_EQ(found[0].secondsAtStart, 0);
    EXPECT_EQ(found[0].secondsAtEnd, 2);
    EXPECT_EQ(std::vector({found[0].startPage, found[0].endPage, found[0].interval}),
              std::vector({1, 3, 1}));
    EXPECT_FALSE(std::filesystem::exists(timer->folder() / std::string(kRunRecordName)));

    timer->click("BUTTON3");
    found = rowsOnceThereAre(2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].ended, SegmentEnd::Reset);
    EXPECT_EQ(found[1].startedUtc, found[1].endedUtc);
    EXPECT_EQ(found[1].secondsAtEnd, 2) << "what the reset gave up";
    EXPECT_EQ(found[1].pageReached, 3);
    expectOneReading(found);
}

TEST_F(RunRows, StoppedAndResumedTwiceAndTheIntervalSteppedDuringARun) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,12,240,2,0,\"00:00\"\r\n"));
    for (std::size_t stretch = 1; stretch <= 2; ++stretch) {
        ASSERT_NO_FATAL_FAILURE(readOnePage());
        timer->press("space");  // STOP, which has the focus
        ASSERT_EQ(rowsOnceThereAre(stretch).size(), stretch);
        ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));
    }
    ASSERT_NO_FATAL_FAILURE(readOnePage());
    timer->press("Page_Up");  // 3 s a page from the next tick on; the focus stays on STOP
    ASSERT_EQ(rowsOnceThereAre(3).size(), 3u);
    ASSERT_NO_FATAL_FAILURE(readOnePage(false));
    timer->press("space");
    const std::vector<LogRow> found = rowsOnceThereAre(4);
    ASSERT_EQ(found.size(), 4u);
    const std::vector<SegmentEnd> ends{found[0].ended, found[1].ended, found[2].ended,
                                       found[3].ended};
    EXPECT_EQ(ends, std::vector({SegmentEnd::Stop, SegmentEnd::Stop, SegmentEnd::Interval,
                                 SegmentEnd::Stop}));
    const std::vector<int> intervals{found[0].interval, found[1].interval, found[2].interval,
                                     found[3].interval};
    EXPECT_EQ(intervals, std::vector({2, 2, 2, 3}));
    EXPECT_EQ(found[0].pageAtStart, 12);
    EXPECT_GE(found[3].pageReached, 15);
    expectOneReading(found);
    for (const LogRow& row : found) {
        EXPECT_EQ(std::vector({row.startPage, row.endPage}), std::vector({12, 240}));
    }
}

TEST_F(RunRows, TheCloseBoxEndsTheRunAsQuitAndCtrlQAfterAStopAddsNothing) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,12,240,2,0,\"00:00\"\r\n"));
    ASSERT_NO_FATAL_FAILURE(readOnePage());
    timer->clickCloseBox();
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    std::vector<LogRow> found = rows();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ended, SegmentEnd::Quit);
    EXPECT_EQ(found[0].pageAtStart, 12);
    EXPECT_THAT(timer->settingsFile().value_or(""),
                savedWith("100,50," + std::to_string(found[0].pageReached) + ",240,2,0"));

    // Ctrl+Q quits only from START, with the clock stopped: its row was the stop's.
    ASSERT_TRUE(timer->launch());
    ASSERT_NO_FATAL_FAILURE(readOnePage());
    timer->press("space");
    ASSERT_EQ(rowsOnceThereAre(2).size(), 2u);
    ASSERT_TRUE(eventually([&] { return timer->showsFocusOn("BUTTON1"); }, milliseconds(5000)));
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
    found = rows();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].ended, SegmentEnd::Stop);
    // A new start counts from nothing again, at the page saved.
    EXPECT_EQ(found[1].pageAtStart, found[0].pageReached);
    expectOneReading({found[1]});
}

// Killed after more than a minute of a run: the record of the run in progress, replaced on
// a tick once a minute, is what the next start in the folder puts into the log.
TEST_F(RunRows, AKilledRunIsRecoveredByTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(launch("100,50,12,240,5,0,\"00:00\"\r\n"));
    timer->press("space");
    const std::filesystem::path record = timer->folder() / std::string(kRunRecordName);
    std::vector<LogRow> recorded;
    ASSERT_TRUE(eventually(
        [&] {
            recorded = std::filesystem::exists(record) ? parseLog(readFile(record)).rows
                                                       : std::vector<LogRow>{};
            return recorded.size() == 1 && recorded[0].endedUtc - recorded[0].startedUtc >= 60;
        },
        milliseconds(90000)))
        << "no record of a minute's run";
    ASSERT_EQ(kill(static_cast<pid_t>(
                       std::stol(x->tool({"xdotool", "getwindowpid", timer->windowId()}).text)),
                   SIGKILL),
              0);
    ASSERT_EQ(timer->waitForExit(milliseconds(15000)), 128 + SIGKILL);
    EXPECT_TRUE(rows().empty());

    ASSERT_TRUE(timer->launch());
    const std::vector<LogRow> found = rowsOnceThereAre(1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ended, SegmentEnd::Recovered);
    EXPECT_EQ(found[0].secondsAtEnd, recorded[0].secondsAtEnd);
    EXPECT_EQ(found[0].pageReached, recorded[0].pageReached);
    EXPECT_GE(found[0].secondsAtEnd, 57) << "a minute less the start's two ticks";
    EXPECT_GE(found[0].pageReached, 12 + 57 / 5);
    EXPECT_FALSE(std::filesystem::exists(record));
    expectOneReading(found);
    timer->press("ctrl+q");
    ASSERT_NO_FATAL_FAILURE(expectEnded(0));
}

}  // namespace
}  // namespace zorabo::support
