// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemWatcher>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "reading_stats/log_lines.h"
#include "reading_stats/reading_days.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace zorabo {

class BarChart;
class LogTableModel;
class ReadingCalendar;

// The history of the readings in a folder, or in every folder a timer has run in: pages and
// minutes per day, the days read, the pace kept per session, when the book will be finished,
// and the log's rows, which can be deleted. It follows the logs as a running timer writes
// them, and reads the folder's settings file without changing it.
class HistoryWindow : public QWidget {
    Q_OBJECT

  public:
    // The moment the views count "today" from: UTC seconds and the local offset then.
    struct Now {
        std::int64_t utc = 0;
        std::int32_t utcOffsetSeconds = 0;
    };

    // `folder` is shown first; `others` are the other folders a timer has run in.
    HistoryWindow(const QString& folder, const QStringList& others, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Counts from this moment instead of the clock's (for a fixed picture of the views).
    void setNow(Now now);

    // The views' widgets, by what they show.
    [[nodiscard]] QTabWidget* views() const { return views_; }
    [[nodiscard]] BarChart* pagesChart() const { return pagesChart_; }
    [[nodiscard]] BarChart* minutesChart() const { return minutesChart_; }
    [[nodiscard]] BarChart* paceChart() const { return paceChart_; }
    [[nodiscard]] ReadingCalendar* calendar() const { return calendar_; }
    [[nodiscard]] QTableView* rowsTable() const { return rowsTable_; }
    [[nodiscard]] QComboBox* folderChoice() const { return folderChoice_; }
    [[nodiscard]] QComboBox* dayRange() const { return dayRange_; }
    [[nodiscard]] QLabel* finishText() const { return finishText_; }
    [[nodiscard]] QLabel* streakText() const { return streakText_; }
    [[nodiscard]] QPushButton* deleteButton() const { return deleteButton_; }
    [[nodiscard]] QPushButton* clearButton() const { return clearButton_; }
    [[nodiscard]] QCheckBox* logSwitch() const { return logSwitch_; }

    // Deletes the rows selected in the table; every row of the folder shown. False where a
    // log could not be replaced (the window says why).
    bool deleteSelectedRows();
    bool clearRows();

  signals:
    // The views show the logs as they are now.
    void refreshed();

  private:
    struct FolderLog {
        QString folder;
        std::unique_ptr<LogLines> log;
        bool gone = false;
    };

    void buildViews();
    void watch();
    void reread();
    void showViews();
    void showDays(const std::vector<DayTotal>& totals, std::int64_t today);
    void showSessions();
    void showFinish(const std::vector<DayTotal>& totals, std::int64_t today);
    void showRows();
    [[nodiscard]] std::vector<const FolderLog*> shown() const;
    [[nodiscard]] FolderLog* single() const;
    [[nodiscard]] Now now() const;
    bool confirm(const QString& question);

    std::vector<std::unique_ptr<FolderLog>> folders_;
    std::optional<Now> fixedNow_;
    QFileSystemWatcher watcher_;

    QComboBox* folderChoice_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QTabWidget* views_ = nullptr;
    QLabel* rangeLabel_ = nullptr;
    QComboBox* dayRange_ = nullptr;
    QLabel* dayTotals_ = nullptr;
    BarChart* pagesChart_ = nullptr;
    BarChart* minutesChart_ = nullptr;
    QTableWidget* dayNumbers_ = nullptr;
    ReadingCalendar* calendar_ = nullptr;
    QLabel* streakText_ = nullptr;
    BarChart* paceChart_ = nullptr;
    QTableWidget* paceNumbers_ = nullptr;
    QLabel* finishText_ = nullptr;
    QTableView* rowsTable_ = nullptr;
    LogTableModel* rowsModel_ = nullptr;
    QSortFilterProxyModel* rowsSorted_ = nullptr;
    QLabel* placeLabel_ = nullptr;
    QLineEdit* place_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QCheckBox* logSwitch_ = nullptr;
};

}  // namespace zorabo
