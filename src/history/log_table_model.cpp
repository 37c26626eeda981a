// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/log_table_model.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include "reading_stats/reading_days.h"

namespace zorabo {

namespace {

// Feeds the log's rows to Qt's table views: setRows swaps in a new set, and the views then ask for
// the counts, headers and cells. For times, minutes and the way a reading ended, data gives
// formatted text to show but a plain number under Qt::UserRole, so that sorting goes by value.
// Times are formatted with the offset stored in their own row, so two readings made in different
// zones each keep their local clock time.
QString localTime(std::int64_t utc, std::int32_t offset) {
    const QDateTime time = QDateTime::fromSecsSinceEpoch(utc, QTimeZone(offset));
    return QLocale().toString(time, QLocale::ShortFormat);
}

}  // namespace

LogTableModel::LogTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void LogTableModel::setRows(std::vector<TableRow> rows, QStringList folders) {
    // Rows and folder names change inside one reset because the column count depends on the names,
    // and because views must drop their old indexes: data looks up rows_ by index without a range
    // check.
    beginResetModel();
    rows_ = std::move(rows);
    folders_ = std::move(folders);
    endResetModel();
}

int LogTableModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // Folder is the last column, so its value equals the number of columns before it: 8 with one
    // folder or none, 9 with more.
    return folders_.size() > 1 ? Folder + 1 : Folder;
}

QString LogTableModel::endName(SegmentEnd ended) {
    switch (ended) {
        case SegmentEnd::Stop:
            return tr("stop");
        case SegmentEnd::End:
            return tr("end page");
        case SegmentEnd::Reset:
            return tr("reset");
        case SegmentEnd::Quit:
            return tr("quit");
        case SegmentEnd::Interval:
            return tr("interval changed");
        case SegmentEnd::Recovered:
            return tr("recovered");
    }
    return {};
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::UserRole && role != Qt::TextAlignmentRole)) {
        return {};
    }
    // Numbers as qint64 (long long): a QVariant of std::int64_t (long) sorts as text.
    const TableRow& entry = rows_[static_cast<std::size_t>(index.row())];
    const LogRow& row = entry.row;
    const bool sorting = role == Qt::UserRole;
    if (role == Qt::TextAlignmentRole) {
        // This relies on the order of the enum: Minutes to Interval must stay next to each other,
        // with only numbers between them.
        const bool number = index.column() >= Minutes && index.column() <= Interval;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    switch (index.column()) {
        case Started:
            return sorting ? QVariant(qint64{row.startedUtc})
                           : QVariant(localTime(row.startedUtc, row.utcOffsetSeconds));
        case Ended:
            return sorting ? QVariant(qint64{row.endedUtc})
                           : QVariant(localTime(row.endedUtc, row.utcOffsetSeconds));
        case Minutes:
            // Sorts by seconds, which the shown text rounds: 89 and 90 seconds both show as 1.5
            // minutes but still sort apart.
            return sorting ? QVariant(qint64{secondsRead(row)})
                           : QVariant(QLocale().toString(secondsRead(row) / 60.0, 'f', 1));
        case PageAtStart:
            return row.pageAtStart;
        case PageReached:
            return row.pageReached;
        case Pages:
            return qint64{pagesRead(row)};
        case Interval:
            return row.interval;
        case HowEnded:
            return sorting ? QVariant(static_cast<int>(row.ended)) : QVariant(endName(row.ended));
        case Folder:
            // value() gives an empty string for an index outside the list.
            return folders_.value(entry.folder);
        default:
            return {};
    }
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // The base class numbers the rows in the vertical header, from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case Started:
            return tr("Started");
        case Ended:
            return tr("Ended");
        case Minutes:
            return tr("Minutes");
        case PageAtStart:
            return tr("From page");
        case PageReached:
            return tr("To page");
        case Pages:
            return tr("Pages");
        case Interval:
            return tr("Interval (s)");
        case HowEnded:
            return tr("How it ended");
        case Folder:
            return tr("Folder");
        default:
            return {};
    }
}

}  // namespace zorabo
