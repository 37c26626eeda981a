// SPDX-License-Identifier: GPL-3.0-or-later
// The history window on a log of five weeks, on the offscreen platform: each view's bars and
// days as drawn, the finish date, the rows' table with delete and clear, a log that grows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTranslator>
#include <fstream>
#include <sstream>

#include "history/bar_chart.h"
#include "history/chart_accessibility.h"
#include "history/history_window.h"
#include "history/log_table_model.h"
#include "history/reading_calendar.h"
#include "history/run_history.h"
#include "reading_log/log_switch.h"
#include "reading_stats/log_lines.h"
#include "runtime/widgets/below_one_scale.h"
#include "scratch_folder.h"
#include "settings/settings_file.h"

namespace zorabo {
namespace {

// Seconds that local time is ahead of UTC. Subtracting it from a local time gives the UTC seconds
// a row stores, and the same value goes into each row and into setNow, so rows and "today" agree
// on where a day begins.
constexpr std::int32_t kOffset = 3600;
// 2026-03-10 (day 20522), 20:00 local time: "today" for the views.
constexpr std::int64_t kToday = 20522;
// 20:00 local is 19:00 UTC. The fixture's sitting of today ends at 19:40 local, so it is already
// over at this moment.
constexpr std::int64_t kNow = kToday * 86400 + 20 * 3600 - kOffset;
constexpr int kDays = 35;  // day k of the fixture is kToday - 34 + k

// Leaves out k = 2, 7, 12, 17, 22, 27 and 32, so 28 of the 35 days are read. Days 33 and 34 are
// read and 32 is not, which makes the streak 2.
bool readOn(int k) {
    return k % 5 != 2;
}
// Cycles through 10, 15, 20 and 25 pages, so neighbouring bars differ in height: k = 33 gives 15
// and k = 34 gives 20.
int pagesOn(int k) {
    return 10 + (k % 4) * 5;
}

// A sitting of 15 minutes, a pause of 10 and 15 minutes more at 19:00 on each day read.
std::vector<LogRow> fixtureRows() {
    std::vector<LogRow> rows;
    // Runs on from day to day. The 28 days read add up to 480 pages, so the last row ends on page
    // 481, below the 500 given in each row.
    int page = 1;
    for (int k = 0; k < kDays; ++k) {
        if (!readOn(k)) {
            continue;
        }
        const std::int64_t start = (kToday - kDays + 1 + k) * 86400 + 19 * 3600 - kOffset;
        // Integer division: 15 pages split into 7 and 8. The second row takes its end from
        // pagesOn(k), so the day's sum stays exact for odd counts.
        const int half = pagesOn(k) / 2;
        rows.push_back({start, start + 900, kOffset, 0, 900, page, page + half, page, 500, 60,
                        SegmentEnd::Stop});
        // Begins 600 s after the first row ended, but goes on from its 900 s counted and from its
        // page. The day therefore counts 1800 s of reading within 2400 s from first start to last
        // end, and the minutes and pace tests rely on that difference.
        rows.push_back({start + 1500, start + 2400, kOffset, 900, 1800, page + half,
                        page + pagesOn(k), page + half, 500, 60, SegmentEnd::Quit});
        page += pagesOn(k);
    }
    return rows;
}

// Binary mode keeps the bytes as they are, line ends included, so the log can be compared byte for
// byte. A file that cannot be opened gives an empty string.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a folder of its own, with a log and a settings file written before any window
// opens. The tests then drive a real window through its widgets, and check what it draws, what its
// labels say and what is left in the log.
class HistoryWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        installChartAccessibility();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. The torn line has to come last, because it has no line end and anything after
        // it would run into it.
        std::ofstream(logPath, std::ios::binary) << logHeaderLine() << rowsText() << kTorn;
        Settings settings = formDefaults();
        // Pages 100 to 200 at 60 s make the 100 pages and 6000 s of the finish estimate. They are
        // independent of the pages in the log's rows.
        settings.startPage = 100;
        settings.endPage = 200;
        settings.interval = 60;
        writeSettingsFile((folder.path() / std::string(kSettingsFileName)).string(), settings);
    }

    std::unique_ptr<HistoryWindow> open(const QStringList& others = {}) {
        auto window =
            std::make_unique<HistoryWindow>(QString::fromStdString(folder.path().string()), others);
        // Pins the present to the fixture's evening, so that the last 7 days are k = 28 to 34
        // whatever day the tests run on.
        window->setNow({kNow, kOffset});
        window->resize(900, 700);
        drawControlsAtAnyScale(*window);
        window->show();
        return window;
    }

    // The rows alone, without header or torn line, encoded by the same function the tests use to
    // build the text they expect.
    static std::string rowsText() {
        std::string text;
        for (const LogRow& row : fixtureRows()) {
            text += encodeLogRow(row);
        }
        return text;
    }

    // A point of a widget as the window shows it, at the screen's scale.
    static QColor pixel(QWidget& widget, QPointF at) {
        // The whole window is grabbed, so the point is first moved from the widget's coordinates
        // to the window's and then scaled to the image's pixels. With a ratio of 2, point (4, 4)
        // in a widget at (10, 50) is read at pixel (28, 108).
        QWidget& window = *widget.window();
        const QImage image = window.grab().toImage();
        const QPointF inWindow = QPointF(widget.mapTo(&window, QPoint(0, 0))) + at;
        return image.pixelColor((inWindow * image.devicePixelRatio()).toPoint());
    }

    // A row that breaks off in its second field and has no line end. It must not count as a row,
    // and deleting or clearing rows must leave it in the file.
    static constexpr const char* kTorn = "1773000000,17730";
    ScratchFolder folder{"history-window"};
    // Initialised from folder, so it has to be declared after it.
    std::filesystem::path logPath = folder.path() / std::string(kLogFileName);
};

TEST_F(HistoryWindowTest, PagesAndMinutesPerDayAsBars) {
    const auto window = open();
    BarChart& pages = *window->pagesChart();
    const QColor bar = pages.seriesColour(0);
    // The last 7 days: k = 28..34; day 32 was not read.
    double tallest = 0;
    for (int i = 0; i < 7; ++i) {
        // Bar 0 is the oldest day shown and bar 6 is today: i = 4 gives k = 32, the day without
        // reading.
        const int k = kDays - 7 + i;
        const QRectF drawn = pages.barRect(i);
        if (!readOn(k)) {
            EXPECT_TRUE(drawn.isEmpty()) << "day " << k;
            continue;
        }
        tallest = std::max(tallest, drawn.height());
        // Heights in proportion to the pages: against the first day's bar (10 pages at k = 28).
        EXPECT_NEAR(drawn.height() / pages.barRect(0).height(), pagesOn(k) / 10.0, 0.02) << k;
        EXPECT_EQ(pixel(pages, drawn.center()), bar) << "day " << k;
        // A point 2 to the right of the bar's top left corner and 3 above it. With the check of
        // the centre, this shows that the painted bar ends where barRect says it does.
        EXPECT_NE(pixel(pages, drawn.topLeft() - QPointF(-2, 3)), bar) << "day " << k;
    }
    // Proportions alone would also hold for bars too small to see, so the tallest one, 25 pages at
    // k = 31, must fill over a third of the chart.
    EXPECT_GT(tallest, pages.height() / 3.0);
    // Every day read counted 30 minutes: the minutes' bars of the days read are one height.
    BarChart& minutes = *window->minutesChart();
    // Bars 0 and 6 stand for 10 and 20 pages but for 30 minutes each, so equal heights show that
    // this chart goes by time and not by pages.
    EXPECT_NEAR(minutes.barRect(0).height(), minutes.barRect(6).height(), 0.5);
    EXPECT_TRUE(minutes.barRect(4).isEmpty());

    // 6 days read: 10+15+20+25 at k = 28..31, 15 at k = 33, 20 at k = 34.
    EXPECT_THAT(pages.accessibleDescription().toStdString(),
                testing::HasSubstr("pages in all: 105."));
    // 6 days of 30 minutes are 180 minutes.
    EXPECT_THAT(minutes.accessibleDescription().toStdString(),
                testing::HasSubstr("time in all: 3 h 0 min."));

    // The second choice shows 30 days: bar 29 is now today, and an index past the last bar gives
    // an empty rectangle.
    window->dayRange()->setCurrentIndex(1);
    EXPECT_FALSE(pages.barRect(29).isEmpty());
    EXPECT_TRUE(pages.barRect(30).isEmpty());
    EXPECT_THAT(pages.accessibleDescription().toStdString(), testing::HasSubstr("30 days"));
}

TEST_F(HistoryWindowTest, CalendarFillsTheDaysReadAndCountsTheStreak) {
    const auto window = open();
    // The calendar's tab must be in front, since pixel() reads the window as it is shown.
    window->views()->setCurrentIndex(1);
    ReadingCalendar& calendar = *window->calendar();
    const QColor filled = calendar.palette().color(QPalette::Highlight);
    // 2440588 is the Julian day of 1970-01-01, so adding it turns days since the epoch into a
    // QDate.
    const QDate today = QDate::fromJulianDay(kToday + 2440588);
    for (int back = 0; back < 28; ++back) {
        const QDate day = today.addDays(-back);
        const QRectF box = calendar.dayRect(day);
        ASSERT_FALSE(box.isEmpty()) << day.toString().toStdString();
        // A corner of the day's box, clear of its number and of today's frame.
        const QColor drawn = pixel(calendar, box.topLeft() + QPointF(4, 4));
        // Going back from today, back = 0 is k = 34. The first unfilled box is at back = 2, which
        // is k = 32.
        EXPECT_EQ(drawn == filled, readOn(kDays - 1 - back)) << day.toString().toStdString();
    }
    EXPECT_TRUE(calendar.dayRect(today.addDays(1)).isEmpty());
    // Today and yesterday read, the day before not.
    EXPECT_THAT(window->streakText()->text().toStdString(),
                testing::HasSubstr("Days read in a row up to today: 2."));
    EXPECT_THAT(calendar.accessibleDescription().toStdString(),
                testing::HasSubstr("days read: 28. Days read in a row up to today: 2."));
}

TEST_F(HistoryWindowTest, PaceKeptBesideTheIntervalSet) {
    const auto window = open();
    window->views()->setCurrentIndex(2);
    BarChart& pace = *window->paceChart();
    // The last 15 sessions, one a day read: the last one on k = 34, 20 pages in 40 minutes
    // (2400 s / 20 = 120 s a page) at an interval of 60 s.
    const int last = 14;
    // Series 0 is the interval set and series 1 the pace kept. Sessions are numbered from the
    // oldest, so the 15 shown have indices 0 to 14.
    ASSERT_FALSE(pace.barRect(last, 1).isEmpty());
    EXPECT_TRUE(pace.barRect(last + 1, 0).isEmpty());
    // Both series share one scale, so 120 s against 60 s must be drawn twice as high.
    EXPECT_NEAR(pace.barRect(last, 1).height() / pace.barRect(last, 0).height(), 120.0 / 60, 0.02);
    EXPECT_EQ(pixel(pace, pace.barRect(last, 0).center()), pace.seriesColour(0));
    EXPECT_EQ(pixel(pace, pace.barRect(last, 1).center()), pace.seriesColour(1));
}

TEST_F(HistoryWindowTest, FinishDateSaysWhichAverageItUses) {
    const auto window = open();
    // 100 pages at 60 s: 6000 s. The last 14 days (k = 21..34) read 11 days of 30 minutes:
    // 1414 s a day, today's already read, so five more days.
    const std::string text = window->finishText()->text().toStdString();
    EXPECT_THAT(text, testing::HasSubstr("Page 100 of 200; pages left: 100."));
    EXPECT_THAT(text, testing::HasSubstr("at 60 s a page: 1 h 40 min"));
    // 6000 s at 1414 s a day take 4.2 days, which rounds up to 5 whole days, counted from
    // tomorrow.
    const QDate finish = QDate::fromJulianDay(kToday + 2440588 + 5);
    EXPECT_THAT(text,
                testing::HasSubstr(QLocale().toString(finish, QLocale::LongFormat).toStdString()));
    // 11 days of 1800 s spread over all 14 days, unread ones included, are 1414 s or 23.6 minutes,
    // shown as 24.
    EXPECT_THAT(text, testing::HasSubstr("24 min a day: the average reading time per day of the "
                                         "last 14 days"));
}

TEST_F(HistoryWindowTest, RowsSortDeleteAndClearReplaceTheFileKeepingTheTornLine) {
    const auto window = open();
    QTableView& table = *window->rowsTable();
    // The torn line is not among the rows.
    ASSERT_EQ(table.model()->rowCount(), static_cast<int>(fixtureRows().size()));
    table.sortByColumn(LogTableModel::Pages, Qt::AscendingOrder);
    // The least is 5 pages, half of a 10-page day, as the table has one line per row of the log
    // and not per day.
    EXPECT_EQ(table.model()->index(0, LogTableModel::Pages).data().toInt(), 5);
    // Back in order of time, so that table rows 0 and 3 are rows 0 and 3 of the fixture, the ones
    // taken out of the expected text below.
    table.sortByColumn(LogTableModel::Started, Qt::AscendingOrder);

    struct stat before {};
    ASSERT_EQ(::stat(logPath.c_str(), &before), 0);
    table.selectionModel()->select(table.model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select without Clear adds to the selection, so both rows go in one deletion.
    table.selectionModel()->select(table.model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(window->deleteSelectedRows());
    std::vector<LogRow> kept = fixtureRows();
    // The later row goes first, since erasing row 0 would move row 3 to index 2.
    kept.erase(kept.begin() + 3);
    kept.erase(kept.begin());
    std::string expected = logHeaderLine();
    for (const LogRow& row : kept) {
        expected += encodeLogRow(row);
    }
    EXPECT_EQ(readAll(logPath), expected + kTorn);
    struct stat after {};
    ASSERT_EQ(::stat(logPath.c_str(), &after), 0);
    // A new inode number shows that the log was replaced by another file and not rewritten in
    // place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(table.model()->rowCount(), static_cast<int>(kept.size()));

    ASSERT_TRUE(window->clearRows());
    EXPECT_EQ(readAll(logPath), logHeaderLine() + kTorn);
    EXPECT_EQ(table.model()->rowCount(), 0);
    EXPECT_FALSE(window->clearButton()->isEnabled());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              2);  // the log and the settings file: no temporary left
}

TEST_F(HistoryWindowTest, FollowsTheLogAsItGrows) {
    const auto window = open();
    BarChart& pages = *window->pagesChart();
    // Today's bar against yesterday's: 20 pages against 15, then 65.
    const auto todayToYesterday = [&] {
        // Bars 5 and 6 are k = 33 and 34, both read, so the divisor is not zero.
        return pages.barRect(6).height() / pages.barRect(5).height();
    };
    EXPECT_NEAR(todayToYesterday(), 20.0 / 15, 0.02);
    // Set up before the log grows, or a refresh could go uncounted.
    QSignalSpy refreshed(window.get(), &HistoryWindow::refreshed);
    // The torn line's rest, then a row of today's with 45 pages more.
    const std::int64_t start = kNow - 600;
    // The line end completes the torn line, which is still no valid row, so the table gains one
    // row and not two.
    std::ofstream(logPath, std::ios::binary | std::ios::app)
        << "\r\n"
        << encodeLogRow(
               {start, start + 300, kOffset, 0, 300, 400, 445, 400, 500, 60, SegmentEnd::Stop});
    // The ratio goes from 1.33 to 65 / 15 = 4.33, so 4 is passed only once the new row is drawn.
    // qWaitFor keeps the event loop running, which the window needs to notice the change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return todayToYesterday() > 4; }, 10000));
    EXPECT_NEAR(todayToYesterday(), 65.0 / 15, 0.02);
    EXPECT_GE(refreshed.count(), 1);
    EXPECT_EQ(window->rowsTable()->model()->rowCount(), static_cast<int>(fixtureRows().size()) + 1);
}

TEST_F(HistoryWindowTest, EveryFolderTogetherAndOneGone) {
    ScratchFolder other("history-other");
    // 19:00 local time, so these 40 pages fall on the fixture's today.
    const std::int64_t start = kNow - 3600;
    std::ofstream(other / std::string(kLogFileName), std::ios::binary)
        << logHeaderLine()
        << encodeLogRow({start, start + 600, kOffset, 0, 600, 1, 41, 1, 90, 15, SegmentEnd::End});
    // A path that is never created, offered like a folder that has since been removed.
    const QString gone = QString::fromStdString((folder.path() / "gone").string());
    const auto window = open({QString::fromStdString(other.path().string()), gone});
    QComboBox& choice = *window->folderChoice();
    // All folders together at index 0, then the window's own folder, the other one and the missing
    // one at index 3.
    ASSERT_EQ(choice.count(), 4);
    EXPECT_TRUE(choice.itemText(3).endsWith(QStringLiteral("(gone)")));

    choice.setCurrentIndex(0);
    // Today: 20 pages here and 40 there; yesterday 15 here.
    BarChart& pages = *window->pagesChart();
    EXPECT_NEAR(pages.barRect(6).height() / pages.barRect(5).height(), 60.0 / 15, 0.02);
    EXPECT_EQ(window->rowsTable()->model()->rowCount(), static_cast<int>(fixtureRows().size()) + 1);
    EXPECT_EQ(window->rowsTable()->model()->columnCount(), LogTableModel::Folder + 1);
    EXPECT_THAT(window->finishText()->text().toStdString(),
                testing::HasSubstr("Choose one folder"));

    choice.setCurrentIndex(3);
    EXPECT_EQ(window->rowsTable()->model()->rowCount(), 0);
    // Takes the status line to be the last label in the window's tree of children. A label placed
    // after it would be picked here instead.
    const QLabel* status = window->findChildren<QLabel*>().constLast();
    EXPECT_THAT(status->text().toStdString(), testing::HasSubstr("is gone"));
}

TEST_F(HistoryWindowTest, SwitchesTheLogOffAndOnForLaterStarts) {
    const ScratchFolder config("history-config");
    // Must come before the window opens: it sends the setting to a scratch folder, so the test
    // neither reads nor changes the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
    const auto window = open();
    QCheckBox& keep = *window->logSwitch();
    EXPECT_TRUE(keep.isChecked());
    keep.click();
    EXPECT_FALSE(readingLogOn());
    EXPECT_THAT(readAll(config.path() / "zorabo/zorabo.conf"),
                testing::HasSubstr("reading-log=off"));
    EXPECT_FALSE(open()->logSwitch()->isChecked());  // a window opened later shows it off
    keep.click();
    EXPECT_TRUE(readingLogOn());
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(HistoryWindowTest, SaysWhyTheTimerCannotWriteTheLog) {
    std::filesystem::remove(logPath);
    // A directory under the log's name cannot be opened for writing by any user, whereas root
    // would get past permission bits.
    std::filesystem::create_directory(logPath);
    const auto window = open();
    const QLabel* status = window->findChildren<QLabel*>().constLast();
    EXPECT_THAT(status->text().toStdString(),
                testing::HasSubstr("The timer cannot write this log"));
}

TEST_F(HistoryWindowTest, SpeaksJapaneseWhereTheDesktopDoes) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    useDesktopLanguage(*qApp);
    const auto window = open();
    // Title and tab text are copied while the translators are still installed, because the
    // clean-up below comes before the checks.
    const QString title = window->windowTitle();
    const QString tab = window->views()->tabText(0);
    // Translators belong to the application and outlive the window, so they are removed here.
    // Otherwise tests run later in the same process would find Japanese text where they expect
    // English.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(title, QStringLiteral("読書の記録"));
    EXPECT_EQ(tab, QStringLiteral("日ごと(&D)"));
}

}  // namespace
}  // namespace zorabo
