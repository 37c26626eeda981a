// SPDX-License-Identifier: GPL-3.0-or-later
// The history window's opening: from making the application to the window's first paint, on a
// log of --rows rows (spread over the days before today, as a reader's log grows), and the
// time reading a log takes per row at two lengths, to show it is linear in the rows.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "history/chart_accessibility.h"
#include "history/history_window.h"
#include "history/run_history.h"
#include "int_option.h"
#include "reading_stats/log_lines.h"
#include "result_line.h"
#include "settings/settings_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A log of `rows` rows, three a day back from now, with the settings file beside it.
void writeFolder(const std::string& folder, int rows) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::ofstream log(folder + "/" + std::string(zorabo::kLogFileName), std::ios::binary);
    log << zorabo::logHeaderLine();
    int page = 1;
    for (int i = rows; i > 0; --i) {
        const std::int64_t start = now - static_cast<std::int64_t>(i) * 8 * 3600;
        const int pages = 5 + i % 20;
        log << zorabo::encodeLogRow(
            {start, start + pages * 60, 3600, 0, pages * 60, page, page + pages, page, 30000, 60,
             i % 3 == 0 ? zorabo::SegmentEnd::Quit : zorabo::SegmentEnd::Stop});
        page = (page + pages) % 29000;
    }
    zorabo::Settings settings = zorabo::formDefaults();
    settings.startPage = 100;
    settings.endPage = 400;
    settings.interval = 60;
    zorabo::writeSettingsFile(folder + "/" + std::string(zorabo::kSettingsFileName), settings);
}

double microsecondsPerRow(const std::string& folder, int rows) {
    writeFolder(folder, rows);
    zorabo::LogLines log(folder + "/" + std::string(zorabo::kLogFileName));
    const Clock::time_point start = Clock::now();
    log.refresh();
    return millisecondsSince(start) * 1000 / rows;
}

// Ends the event loop once the window has painted for the first time.
class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point processStart = Clock::now();
    const int rows = zorabo::bench::intOption(argc, argv, "--rows", 10000);
    const bool linear = zorabo::bench::intOption(argc, argv, "--per-row", 0) != 0;
    char pattern[] = "/tmp/zorabo-history-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return 1;
    }
    const std::string folder = pattern;
    if (linear) {
        for (const int length : {10000, 100000}) {
            zorabo::bench::printResult("read_per_row_" + std::to_string(length),
                                       zorabo::bench::fixed(microsecondsPerRow(folder, length), 3),
                                       "us", std::to_string(length) + " rows");
        }
        std::filesystem::remove_all(folder);
        return 0;
    }
    writeFolder(folder, rows);
    const double written = millisecondsSince(processStart);

    const Clock::time_point start = Clock::now();
    QApplication application(argc, argv);
    zorabo::useDesktopLanguage(application);
    zorabo::installChartAccessibility();
    const double applicationMade = millisecondsSince(start);
    FirstPaint firstPaint;
    zorabo::HistoryWindow window(QString::fromStdString(folder), {});
    window.installEventFilter(&firstPaint);
    window.show();
    QApplication::exec();
    const double painted = millisecondsSince(start);
    std::filesystem::remove_all(folder);

    zorabo::bench::printResult("first_paint", zorabo::bench::fixed(painted, 1), "ms",
                               std::to_string(rows) + " rows; the application made in " +
                                   zorabo::bench::fixed(applicationMade, 1) +
                                   " ms of it; the fixture written before in " +
                                   zorabo::bench::fixed(written, 1) + " ms");
    return 0;
}
