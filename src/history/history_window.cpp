// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_window.h"

#include <fcntl.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimeZone>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "history/bar_chart.h"
#include "history/log_table_model.h"
#include "history/reading_calendar.h"
#include "platform/descriptor.h"
#include "reading_log/log_file.h"
#include "reading_log/log_switch.h"
#include "reading_stats/finish_estimate.h"
#include "reading_stats/sessions.h"
#include "settings/settings_file.h"

namespace zorabo {

namespace {

// Day 0 of the reading days is 1970-01-01, Julian day 2440588.
constexpr std::int64_t kJulianDayOfEpoch = 2440588;
// The sessions the pace chart shows, the latest.
constexpr std::size_t kPaceSessions = 15;

QDate dateOf(std::int64_t day) {
    return QDate::fromJulianDay(day + kJulianDayOfEpoch);
}

QString minutesText(double seconds) {
    // Rounds to the nearest minute before the choice of form, so 89 s gives "1 min", 90 s "2 min",
    // and 3570 s "1 h 0 min" rather than "60 min".
    const auto minutes = static_cast<std::int64_t>(seconds / 60 + 0.5);
    if (minutes < 60) {
        return HistoryWindow::tr("%1 min").arg(minutes);
    }
    return HistoryWindow::tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString logPathIn(const QString& folder) {
    return QDir(folder).filePath(
        QString::fromUtf8(kLogFileName.data(), static_cast<qsizetype>(kLogFileName.size())));
}

// A read-only table that takes whole rows as its selection. The caller sets the columns, and the
// row count before it fills any row.
QTableWidget* numbersTable(const QString& name, QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->setAccessibleName(name);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

// The first column names the row and stays left-aligned; the numbers after it are right-aligned.
// The table owns the items and deletes the one it replaces, so a row can be filled again on each
// redraw.
void fillRow(QTableWidget& table, int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        if (column > 0) {
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        table.setItem(row, column, item);
    }
}

QLabel* textLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// Why a timer in the folder could not append to its log, where anything is seen against it.
std::optional<std::string> writeProblem(const QString& folder) {
    // O_DIRECTORY makes the open fail where the name is no longer a directory, and encodeName
    // gives the path in the bytes the file system expects.
    const Descriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return std::nullopt;  // gone: said so already
    }
    return logProblem(fd.get());
}

}  // namespace

// The folder given first becomes folders_[0], the one shown at the start; the others follow in
// their order without repeats. Names are compared as absolute paths with links left unresolved, so
// a folder reached through a link counts as a separate one.
HistoryWindow::HistoryWindow(const QString& folder, const QStringList& others, QWidget* parent)
    : QWidget(parent) {
    QStringList all{QFileInfo(folder).absoluteFilePath()};
    for (const QString& other : others) {
        const QString absolute = QFileInfo(other).absoluteFilePath();
        if (!all.contains(absolute)) {
            all.push_back(absolute);
        }
    }
    for (const QString& name : all) {
        auto entry = std::make_unique<FolderLog>();
        entry->folder = name;
        entry->log = std::make_unique<LogLines>(logPathIn(name).toStdString());
        folders_.push_back(std::move(entry));
    }
    // The widgets must exist before the first reread, which writes to the folder choice and asks
    // the rows' model for its count.
    buildViews();
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &HistoryWindow::reread);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &HistoryWindow::reread);
    reread();
}

HistoryWindow::~HistoryWindow() = default;

// From here on the given moment replaces the clock for this window, and the views are redrawn by
// it at once.
void HistoryWindow::setNow(Now now) {
    fixedNow_ = now;
    showViews();
}

// The offset goes along with the UTC seconds because the reading day is worked out from both. The
// clock is read afresh on each call, so after midnight the views move to the new day at their next
// redraw.
HistoryWindow::Now HistoryWindow::now() const {
    if (fixedNow_) {
        return *fixedNow_;
    }
    const QDateTime time = QDateTime::currentDateTime();
    return {time.toSecsSinceEpoch(), static_cast<std::int32_t>(time.offsetFromUtc())};
}

// Creates the widgets empty; showViews fills them later. Start values are set before their signals
// are connected, because a handler that ran during the building would use widgets not made yet.
void HistoryWindow::buildViews() {
    setWindowTitle(tr("Reading history"));
    setAccessibleName(tr("Reading history"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    folderLabel_ = new QLabel(tr("F&older:"), this);
    folderChoice_ = new QComboBox(this);
    folderChoice_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    folderLabel_->setBuddy(folderChoice_);
    folderChoice_->addItem(tr("Every folder together"));
    // Entry 0 stands for the folders together and entry i + 1 for folders_[i]. shown(), single(),
    // reread() and showRows() rely on this shift by one, so another fixed entry at the top would
    // need a change in all four.
    for (const auto& entry : folders_) {
        folderChoice_->addItem(QDir::toNativeSeparators(entry->folder));
    }
    folderChoice_->setCurrentIndex(1);
    connect(folderChoice_, &QComboBox::currentIndexChanged, this, &HistoryWindow::showViews);
    top->addWidget(folderLabel_);
    top->addWidget(folderChoice_, 1);
    layout->addLayout(top);

    views_ = new QTabWidget(this);
    layout->addWidget(views_, 1);

    // Per day.
    auto* days = new QWidget(views_);
    auto* daysLayout = new QVBoxLayout(days);
    auto* range = new QHBoxLayout;
    rangeLabel_ = new QLabel(tr("Sho&w:"), days);
    dayRange_ = new QComboBox(days);
    // The number stored with the entry is the count of days that showDays reads back; the text is
    // for display.
    dayRange_->addItem(tr("The last 7 days"), 7);
    dayRange_->addItem(tr("The last 30 days"), 30);
    rangeLabel_->setBuddy(dayRange_);
    // Connected after the entries are added, since the first entry of an empty combo box changes
    // its current index and would set off a redraw.
    connect(dayRange_, &QComboBox::currentIndexChanged, this, &HistoryWindow::showViews);
    dayTotals_ = textLabel(days);
    range->addWidget(rangeLabel_);
    range->addWidget(dayRange_);
    range->addWidget(dayTotals_, 1);
    daysLayout->addLayout(range);
    pagesChart_ = new BarChart(days);
    pagesChart_->setSeriesNames(tr("Pages"));
    pagesChart_->setAccessibleName(tr("Pages per day"));
    minutesChart_ = new BarChart(days);
    minutesChart_->setSeriesNames(tr("Minutes"));
    minutesChart_->setScaleUnit(tr("min"));
    minutesChart_->setAccessibleName(tr("Minutes per day"));
    dayNumbers_ = numbersTable(tr("Pages and minutes per day"), days);
    dayNumbers_->setColumnCount(3);
    dayNumbers_->setHorizontalHeaderLabels({tr("Day"), tr("Pages"), tr("Minutes")});
    daysLayout->addWidget(pagesChart_, 2);
    daysLayout->addWidget(minutesChart_, 2);
    daysLayout->addWidget(dayNumbers_, 1);
    views_->addTab(days, tr("Per &day"));

    // The calendar.
    auto* calendarPage = new QWidget(views_);
    auto* calendarLayout = new QVBoxLayout(calendarPage);
    streakText_ = textLabel(calendarPage);
    calendar_ = new ReadingCalendar(calendarPage);
    calendar_->setAccessibleName(tr("Days read"));
    calendarLayout->addWidget(streakText_);
    calendarLayout->addWidget(calendar_, 1);
    views_->addTab(calendarPage, tr("&Calendar"));

    // Pace per session.
    auto* pacePage = new QWidget(views_);
    auto* paceLayout = new QVBoxLayout(pacePage);
    paceChart_ = new BarChart(pacePage);
    // Naming a second series is what makes the chart draw two bars a place. The order of the names
    // has to match showSessions, which gives the interval as the first value and the pace as the
    // second.
    paceChart_->setSeriesNames(tr("Interval set"), tr("Pace kept"));
    paceChart_->setScaleUnit(tr("s a page"));
    paceChart_->setAccessibleName(tr("Pace per session"));
    paceNumbers_ = numbersTable(tr("Pace per session"), pacePage);
    // The six headings below follow the order of the cells that showSessions passes to fillRow.
    paceNumbers_->setColumnCount(6);
    paceNumbers_->setHorizontalHeaderLabels({tr("Session"), tr("Pages"), tr("Minutes read"),
                                             tr("Minutes with the pauses"), tr("Interval set (s)"),
                                             tr("Pace kept (s a page)")});
    paceLayout->addWidget(paceChart_, 2);
    paceLayout->addWidget(paceNumbers_, 1);
    views_->addTab(pacePage, tr("&Pace"));

    // The finish estimate.
    auto* finishPage = new QWidget(views_);
    auto* finishLayout = new QVBoxLayout(finishPage);
    finishText_ = textLabel(finishPage);
    finishText_->setAccessibleName(tr("Finish estimate"));
    finishText_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    finishLayout->addWidget(finishText_, 1);
    views_->addTab(finishPage, tr("&Finish"));

    // Every row.
    auto* rowsPage = new QWidget(views_);
    auto* rowsLayout = new QVBoxLayout(rowsPage);
    rowsModel_ = new LogTableModel(this);
    rowsSorted_ = new QSortFilterProxyModel(this);
    rowsSorted_->setSourceModel(rowsModel_);
    // Sorting compares the model's UserRole data instead of the displayed text.
    rowsSorted_->setSortRole(Qt::UserRole);
    rowsTable_ = new QTableView(rowsPage);
    rowsTable_->setAccessibleName(tr("The log's rows"));
    // The view sees the sorted proxy, so its row numbers are not those of rowsModel_; a selection
    // has to be mapped back before it is used.
    rowsTable_->setModel(rowsSorted_);
    rowsTable_->setSortingEnabled(true);
    rowsTable_->sortByColumn(LogTableModel::Started, Qt::DescendingOrder);
    rowsTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowsTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rowsTable_->verticalHeader()->hide();
    rowsTable_->horizontalHeader()->setStretchLastSection(true);
    rowsLayout->addWidget(rowsTable_, 1);
    auto* buttons = new QHBoxLayout;
    deleteButton_ = new QPushButton(tr("De&lete the selected rows"), rowsPage);
    clearButton_ = new QPushButton(tr("Clear the lo&g"), rowsPage);
    // The question is asked here: deleteSelectedRows() itself deletes without asking, and so does
    // clearRows() for the button below.
    connect(deleteButton_, &QPushButton::clicked, this, [this] {
        if (confirm(tr("Delete the selected rows from the log? This cannot be undone."))) {
            deleteSelectedRows();
        }
    });
    connect(clearButton_, &QPushButton::clicked, this, [this] {
        if (confirm(tr("Delete every row of this folder's log? This cannot be undone."))) {
            clearRows();
        }
    });
    buttons->addWidget(deleteButton_);
    buttons->addWidget(clearButton_);
    buttons->addStretch(1);
    rowsLayout->addLayout(buttons);
    logSwitch_ =
        new QCheckBox(tr("&Keep a log of the readings (from the timer's next start on)"), rowsPage);
    // Set before the connection, so showing the present state does not write it back as a new
    // choice.
    logSwitch_->setChecked(readingLogOn());
    connect(logSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        if (!switchReadingLog(on)) {
            // The reason is taken first, before a later call can change errno.
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            // Putting the box back would otherwise emit toggled again and run this handler a
            // second time with the opposite value.
            const QSignalBlocker quiet(logSwitch_);
            logSwitch_->setChecked(!on);
            QMessageBox::warning(this, windowTitle(),
                                 tr("The switch cannot be kept in %1: %2")
                                     .arg(QString::fromStdString(preferencesFile().string()), why));
        }
    });
    rowsLayout->addWidget(logSwitch_);
    auto* placeRow = new QHBoxLayout;
    placeLabel_ = new QLabel(tr("The log's f&ile:"), rowsPage);
    place_ = new QLineEdit(rowsPage);
    place_->setReadOnly(true);
    placeLabel_->setBuddy(place_);
    openFolder_ = new QPushButton(tr("Op&en its folder"), rowsPage);
    connect(openFolder_, &QPushButton::clicked, this, [this] {
        // There is no single folder to open while the folders are shown together.
        if (const FolderLog* folder = single()) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder->folder));
        }
    });
    placeRow->addWidget(placeLabel_);
    placeRow->addWidget(place_, 1);
    placeRow->addWidget(openFolder_);
    rowsLayout->addLayout(placeRow);
    views_->addTab(rowsPage, tr("&Rows"));

    status_ = textLabel(this);
    layout->addWidget(status_);
    const int line = fontMetrics().height();
    // As large as its views want, within the screen.
    QSize wanted(line * 50, line * 42);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Width and height are limited separately. With a line height of 20 the wish is 1000 by
        // 840; a free screen area of 1366 by 768 allows 1229 by 691, so both are cut to 1000 by
        // 691.
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 0.9);
    }
    resize(wanted);
}

// Waits for the answer; closing the question without choosing Yes counts as a no.
bool HistoryWindow::confirm(const QString& question) {
    return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
}

// The pointers are borrowed from folders_, which keeps ownership. An index of 0, or of -1 when
// nothing is chosen, selects the folders together.
std::vector<const HistoryWindow::FolderLog*> HistoryWindow::shown() const {
    std::vector<const FolderLog*> logs;
    const int choice = folderChoice_->currentIndex();
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        if (choice <= 0 || static_cast<std::size_t>(choice) == i + 1) {
            logs.push_back(folders_[i].get());
        }
    }
    return logs;
}

// Null while the folders are shown together, which callers must check. Choice 2, for example,
// gives folders_[1].
HistoryWindow::FolderLog* HistoryWindow::single() const {
    const int choice = folderChoice_->currentIndex();
    return choice >= 1 ? folders_[static_cast<std::size_t>(choice - 1)].get() : nullptr;
}

// Adds to the watcher what it does not hold yet. The folder is watched as well as the file,
// because a log that does not exist yet cannot be watched itself but its creation changes the
// folder.
void HistoryWindow::watch() {
    QStringList paths;
    for (const auto& entry : folders_) {
        if (!entry->gone) {
            paths << entry->folder;
            if (QFileInfo::exists(logPathIn(entry->folder))) {
                paths << logPathIn(entry->folder);
            }
        }
    }
    // A file renamed over is a new file: it is watched again.
    QStringList missing;
    const QStringList watched = watcher_.files() + watcher_.directories();
    for (const QString& path : paths) {
        if (!watched.contains(path)) {
            missing << path;
        }
    }
    // Qt prints a warning when it is given an empty list.
    if (!missing.isEmpty()) {
        watcher_.addPaths(missing);
    }
}

// Runs once at the start and then on each signal of the watcher. It brings the gone marks and the
// logs up to date, renews the watching, and redraws if something changed.
void HistoryWindow::reread() {
    bool changed = false;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        FolderLog& entry = *folders_[i];
        const bool gone = !QFileInfo(entry.folder).isDir();
        if (gone != entry.gone) {
            entry.gone = gone;
            // Changing the text leaves the chosen index alone, so this sets off no redraw by
            // itself; the flag below asks for one.
            folderChoice_->setItemText(
                static_cast<int>(i + 1),
                gone ? tr("%1 (gone)").arg(QDir::toNativeSeparators(entry.folder))
                     : QDir::toNativeSeparators(entry.folder));
            changed = true;
        }
        if (!gone) {
            // refresh() stands first so that it runs for this folder even when an earlier one has
            // already changed; the other order would skip it.
            changed = entry.log->refresh() || changed;
        }
    }
    // Comes after the loop, since it goes by the gone marks just set.
    watch();
    // The empty model also leads to a redraw, so the first call fills the views even if no log
    // reports a change.
    if (changed || rowsModel_->rowCount() == 0) {
        showViews();
    }
    // Sent after every reread, whether or not the views were redrawn.
    emit refreshed();
}

// Redraws every view from the logs in memory without reading them again. The rows of the shown
// folders are joined for the day totals, while the sessions and the table go back to the separate
// logs.
void HistoryWindow::showViews() {
    std::vector<LogRow> rows;
    for (const FolderLog* entry : shown()) {
        rows.insert(rows.end(), entry->log->rows().begin(), entry->log->rows().end());
    }
    // Taken once, so the day views and the finish estimate agree on today even if midnight passes
    // during the redraw.
    const Now moment = now();
    const std::int64_t today = readingDayOf(moment.utc, moment.utcOffsetSeconds);
    const std::vector<DayTotal> totals = dayTotals(rows);
    showDays(totals, today);
    showSessions();
    showFinish(totals, today);
    showRows();

    // A folder gets at most one note, the first that applies: gone, not writable by the timer, not
    // readable or changeable, then lines skipped. A folder that is gone is therefore not also
    // reported for its log.
    QStringList notes;
    for (const FolderLog* entry : shown()) {
        const QString name = QDir::toNativeSeparators(entry->folder);
        if (entry->gone) {
            notes << tr("%1 is gone: it has no log to show.").arg(name);
        } else if (const std::optional<std::string> problem = writeProblem(entry->folder)) {
            notes
                << tr("The timer cannot write this log: %1").arg(QString::fromStdString(*problem));
        } else if (!entry->log->error().empty()) {
            notes << tr("The log cannot be read or changed: %1")
                         .arg(QString::fromStdString(entry->log->error()));
        } else if (entry->log->skipped() > 0) {
            notes << tr("Lines of %1 that are not rows (kept in the file, not counted): %2.")
                         .arg(QDir::toNativeSeparators(logPathIn(entry->folder)))
                         .arg(entry->log->skipped());
        }
    }
    status_->setText(notes.join(u'\n'));
    // Hidden when there is nothing to say, so the empty label takes no room in the layout.
    status_->setVisible(!notes.isEmpty());
}

// The charts and the numbers cover the chosen range. The calendar and the streak at the end use
// the full totals, so they do not change with the range.
void HistoryWindow::showDays(const std::vector<DayTotal>& totals, std::int64_t today) {
    const int count = dayRange_->currentData().toInt();
    const RecentDays recent = recentDays(totals, today, count);
    const QLocale locale;
    std::vector<BarChart::Bar> pages;
    std::vector<BarChart::Bar> minutes;
    // One row more than the days, for the total filled in after the loop.
    dayNumbers_->setRowCount(static_cast<int>(recent.days.size()) + 1);
    int row = 0;
    for (const DayTotal& day : recent.days) {
        const QDate date = dateOf(day.day);
        // Within 7 days a weekday name occurs once and is clear by itself; the longer range uses
        // the day of the month.
        const QString label = count <= 7 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                                         : QString::number(date.day());
        pages.push_back({label, static_cast<double>(day.pages), std::nullopt});
        // The bar keeps the fraction and the table shows whole minutes: 90 s is a bar of 1.5 and a
        // cell of 2.
        minutes.push_back({label, static_cast<double>(day.seconds) / 60, std::nullopt});
        fillRow(*dayNumbers_, row++,
                {locale.toString(date, QLocale::ShortFormat), QString::number(day.pages),
                 locale.toString(static_cast<double>(day.seconds) / 60, 'f', 0)});
    }
    // The total is rounded from the summed seconds, not from the rounded cells. Three days of 80 s
    // show 1 minute each but 4 in total, so the column need not add up exactly.
    fillRow(*dayNumbers_, row,
            {tr("Total"), QString::number(recent.total.pages),
             locale.toString(static_cast<double>(recent.total.seconds) / 60, 'f', 0)});
    pagesChart_->setBars(std::move(pages));
    minutesChart_->setBars(std::move(minutes));
    dayTotals_->setText(tr("Over the last %1 days: %2 pages, %3.")
                            .arg(count)
                            .arg(recent.total.pages)
                            .arg(minutesText(static_cast<double>(recent.total.seconds))));
    // Both ends belong to the range: 7 days up to day 100 start at day 94.
    const QString span = tr("from %1 to %2")
                             .arg(locale.toString(dateOf(today - count + 1), QLocale::ShortFormat),
                                  locale.toString(dateOf(today), QLocale::ShortFormat));
    pagesChart_->setAccessibleDescription(
        tr("Bars of the pages read on each of the last %1 days, %2; pages in all: %3.")
            .arg(count)
            .arg(span)
            .arg(recent.total.pages));
    // The two texts go in with one arg call, so a percent sign in a date's text cannot be taken
    // for the next place to fill.
    minutesChart_->setAccessibleDescription(
        tr("Bars of the minutes read on each of the last %1 days, %2; time in all: %3.")
            .arg(count)
            .arg(span, minutesText(static_cast<double>(recent.total.seconds))));

    QSet<QDate> read;
    for (const DayTotal& day : totals) {
        if (wasRead(day)) {
            read.insert(dateOf(day.day));
        }
    }
    calendar_->setDays(dateOf(today), read);
    // Asked after setDays has passed on today, so the count below uses the range the calendar now
    // shows.
    const QDate first = calendar_->firstShown();
    // The totals can reach further back than the calendar, so the days are counted again within
    // its first day and today.
    const auto shownRead = std::count_if(
        read.begin(), read.end(), [&](QDate day) { return day >= first && day <= dateOf(today); });
    const int streak = currentStreak(totals, today);
    const QString streakText = tr("Days read in a row up to today: %1.").arg(streak);
    streakText_->setText(streakText + u' ' +
                         tr("Days read in the last six weeks: %1.").arg(shownRead));
    calendar_->setAccessibleDescription(
        tr("A calendar of the last six weeks, %1 to %2, the days read filled in; days read: %3.")
            .arg(locale.toString(first, QLocale::ShortFormat),
                 locale.toString(dateOf(today), QLocale::ShortFormat))
            .arg(shownRead) +
        u' ' + streakText);
}

// Sessions are formed separately for each folder's log, so rows of two folders are not joined into
// one session. They are then merged by start time, and equal starts keep the order of the folders.
void HistoryWindow::showSessions() {
    std::vector<Session> sessions;
    for (const FolderLog* entry : shown()) {
        const std::vector<Session> own = sessionsOf(entry->log->rows());
        sessions.insert(sessions.end(), own.begin(), own.end());
    }
    std::stable_sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) {
        return a.startedUtc < b.startedUtc;
    });
    // Sessions without a pace are dropped before the latest are picked, so they take no place
    // among them. The loop below depends on this when it reads the pace without a check.
    std::erase_if(sessions, [](const Session& session) { return !session.secondsPerPage(); });
    // With 20 sessions the display starts at index 5, with 10 at index 0. The comparison comes
    // first because the sizes are unsigned and the subtraction would wrap around.
    const std::size_t first = sessions.size() > kPaceSessions ? sessions.size() - kPaceSessions : 0;
    const QLocale locale;
    std::vector<BarChart::Bar> bars;
    paceNumbers_->setRowCount(static_cast<int>(sessions.size() - first));
    for (std::size_t i = first; i < sessions.size(); ++i) {
        const Session& session = sessions[i];
        // Uses the offset kept with the session instead of the computer's present one, so the
        // start reads as the local time it was then.
        const QDateTime started =
            QDateTime::fromSecsSinceEpoch(session.startedUtc, QTimeZone(session.utcOffsetSeconds));
        const double pace = *session.secondsPerPage();
        bars.push_back(
            {started.toString(QStringLiteral("d/M")), static_cast<double>(session.interval), pace});
        // The third cell is the time counted as reading and the fourth the whole span from start
        // to end, which is why the two can differ.
        fillRow(*paceNumbers_, static_cast<int>(i - first),
                {locale.toString(started, QLocale::ShortFormat), QString::number(session.pages),
                 locale.toString(static_cast<double>(session.secondsCounted) / 60, 'f', 0),
                 locale.toString(static_cast<double>(session.endedUtc - session.startedUtc) / 60,
                                 'f', 0),
                 QString::number(session.interval), locale.toString(pace, 'f', 1)});
    }
    paceChart_->setBars(std::move(bars));
    paceChart_->setAccessibleDescription(
        tr("For each of the last sessions (%1), the interval set beside the pace kept: the time "
           "from its start to its last stop, pauses included, over the pages read.")
            .arg(sessions.size() - first));
}

// Works for one chosen folder, because the current reading comes from that folder's settings. With
// one folder chosen the totals passed in are also that folder's own.
void HistoryWindow::showFinish(const std::vector<DayTotal>& totals, std::int64_t today) {
    const FolderLog* folder = single();
    if (folder == nullptr) {
        finishText_->setText(tr("Choose one folder to see when its book will be finished."));
        return;
    }
    std::optional<Settings> settings;
    try {
        const std::string path =
            QDir(folder->folder)
                .filePath(QString::fromUtf8(kSettingsFileName.data(),
                                            static_cast<qsizetype>(kSettingsFileName.size())))
                .toStdString();
        // An empty result means there is no settings file; a failure to read arrives as an
        // exception. Both end in a text here, so the exception does not pass on into Qt's event
        // handling.
        settings = readSettingsFile(path);
    } catch (const std::exception& error) {
        finishText_->setText(tr("The folder's settings cannot be read: %1")
                                 .arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    if (!settings) {
        finishText_->setText(
            tr("This folder has no settings file yet: there is no current reading."));
        return;
    }
    // The settings' start page serves as the page reached so far.
    const CurrentReading reading{settings->startPage, settings->endPage, settings->interval};
    const FinishEstimate estimate = estimateFinish(reading, totals, today);
    const QLocale locale;
    QStringList lines;
    lines << tr("Page %1 of %2; pages left: %3.")
                 .arg(reading.pageReached)
                 .arg(reading.endPage)
                 .arg(estimate.pagesLeft);
    lines << tr("The time they need at %1 s a page: %2.")
                 .arg(reading.interval)
                 .arg(minutesText(static_cast<double>(estimate.secondsNeeded)));
    // The order of the cases matters. A finished book needs no average, an empty log has none, and
    // an average without reading gives no date; the last branch can therefore use the finish day
    // without a check.
    if (estimate.pagesLeft == 0) {
        lines << tr("The book is finished.");
    } else if (estimate.averageDays == 0) {
        lines << tr("There is no reading in the log yet, so no finish date.");
    } else if (!estimate.finishDay) {
        lines << tr(
            "Nothing was read on the days the average is taken over, so no finish "
            "date.");
    } else {
        lines << tr("It will be finished on %1,")
                     .arg(locale.toString(dateOf(*estimate.finishDay), QLocale::LongFormat));
        // The average's first day is itself one of the days counted, so an average over 5 days
        // began 4 days ago; hence the 1 taken off in the second text.
        const QString average =
            estimate.averageDays == kAverageDays
                ? tr("reading %1 a day: the average reading time per day of the last %2 days, "
                     "the days not read counted as none.")
                      .arg(minutesText(estimate.secondsPerDay))
                      .arg(kAverageDays)
                : tr("reading %1 a day: the average reading time per day since the log's first "
                     "day, %2 days ago, the days not read counted as none.")
                      .arg(minutesText(estimate.secondsPerDay))
                      .arg(estimate.averageDays - 1);
        lines << average;
    }
    finishText_->setText(lines.join(u'\n'));
}

// Goes through folders_ directly instead of shown(), because each table row has to carry the
// folder's number and its own position in that log. deleteSelectedRows finds the rows again by
// these two.
void HistoryWindow::showRows() {
    std::vector<TableRow> rows;
    QStringList names;
    const int choice = folderChoice_->currentIndex();
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        // Collected before the skip below, so a name's position matches the folder number in the
        // rows.
        names << QDir::toNativeSeparators(folders_[i]->folder);
        if (choice > 0 && static_cast<std::size_t>(choice) != i + 1) {
            continue;
        }
        const std::vector<LogRow>& own = folders_[i]->log->rows();
        for (std::size_t n = 0; n < own.size(); ++n) {
            rows.push_back({own[n], static_cast<int>(i), n});
        }
    }
    // With one folder chosen the model gets no names, as they would be the same in each row.
    rowsModel_->setRows(std::move(rows), choice > 0 ? QStringList{} : names);
    const FolderLog* folder = single();
    place_->setText(folder != nullptr ? QDir::toNativeSeparators(logPathIn(folder->folder))
                                      : QString());
    openFolder_->setEnabled(folder != nullptr && !folder->gone);
    // Clearing needs one chosen folder, while deleting also works across folders. The delete
    // button goes by the rows present, not by the selection.
    clearButton_->setEnabled(folder != nullptr && !folder->log->rows().empty());
    deleteButton_->setEnabled(rowsModel_->rowCount() > 0);
}

// Groups the selection by folder, so a log gets its rows in one call. Removing them one at a time
// would shift the positions of the rows still to go. With nothing selected no log is touched and
// the result is true.
bool HistoryWindow::deleteSelectedRows() {
    std::map<int, std::vector<std::size_t>> chosen;
    for (const QModelIndex& index : rowsTable_->selectionModel()->selectedRows()) {
        // The selection is in the order of the sorted view, so it is mapped to the model's row
        // first.
        const TableRow& row = rowsModel_->rowAt(rowsSorted_->mapToSource(index).row());
        chosen[row.folder].push_back(row.index);
    }
    bool done = true;
    for (const auto& [folder, indexes] : chosen) {
        // remove() stands before the earlier result, so a failure in one folder does not keep the
        // rows of the next from being deleted.
        done = folders_[static_cast<std::size_t>(folder)]->log->remove(indexes) && done;
    }
    // Also runs after a failure: the table's positions must match the logs again before another
    // deletion, and the status line can show a log's error.
    showViews();
    return done;
}

// Returns false without changing a log when the folders are shown together; the redraw follows in
// either case.
bool HistoryWindow::clearRows() {
    FolderLog* folder = single();
    const bool done = folder != nullptr && folder->log->clear();
    showViews();
    return done;
}

}  // namespace zorabo
