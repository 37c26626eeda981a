// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "reading_log/log_row.h"

namespace zorabo {

// A row of the table: the log's row, the folder it is in (an index into the folders' names)
// and its index among that folder's rows.
struct TableRow {
    LogRow row;
    int folder = 0;
    std::size_t index = 0;
};

// Every row of the log as a table, each column sortable by its value (Qt::UserRole holds the
// number a column sorts by). Times are shown in the offset they were read at.
class LogTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column {
        Started,
        Ended,
        Minutes,
        PageAtStart,
        PageReached,
        Pages,
        Interval,
        HowEnded,
        Folder
    };

    explicit LogTableModel(QObject* parent = nullptr);

    // The rows, and the folders' names; with more than one folder a column shows each row's.
    void setRows(std::vector<TableRow> rows, QStringList folders);
    [[nodiscard]] const TableRow& rowAt(int row) const {
        return rows_[static_cast<std::size_t>(row)];
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

    [[nodiscard]] static QString endName(SegmentEnd ended);

  private:
    std::vector<TableRow> rows_;
    QStringList folders_;
};

}  // namespace zorabo
