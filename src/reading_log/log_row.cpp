// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading_log/log_row.h"

#include <array>
#include <charconv>
#include <limits>

namespace zorabo {

namespace {

// The header's first cell names the first column and the format's version, so that the file
// still opens as a plain table; a later format changes the number.
constexpr std::string_view kFirstHeaderCell = "started_utc (zorabo log 1)";

constexpr std::array<std::string_view, 6> kEndNames{"stop", "end",      "reset",
                                                    "quit", "interval", "recovered"};
constexpr std::size_t kColumns = 11;
// No place on Earth is further than this from UTC.
constexpr std::int64_t kMaxOffsetSeconds = 18 * 3600;

bool readInteger(std::string_view cell, std::int64_t minimum, std::int64_t maximum,
                 std::int64_t& out) {
    std::int64_t value = 0;
    const char* const end = cell.data() + cell.size();
    const auto [rest, error] = std::from_chars(cell.data(), end, value);
    if (cell.empty() || error != std::errc{} || rest != end || value < minimum || value > maximum) {
        return false;
    }
    out = value;
    return true;
}

// An epoch is never before 1970; the form's fields and counts may hold any value it keeps.
template <typename Int>
bool readField(std::string_view cell, Int& out) {
    constexpr std::int64_t minimum =
        sizeof(Int) == 8 ? 0 : std::int64_t{std::numeric_limits<Int>::min()};
    std::int64_t value = 0;
    if (!readInteger(cell, minimum, std::numeric_limits<Int>::max(), value)) {
        return false;
    }
    out = static_cast<Int>(value);
    return true;
}

bool readEnd(std::string_view cell, SegmentEnd& out) {
    for (std::size_t i = 0; i < kEndNames.size(); ++i) {
        if (cell == kEndNames[i]) {
            out = static_cast<SegmentEnd>(i);
            return true;
        }
    }
    return false;
}

bool rowOf(const std::vector<std::string>& cells, LogRow& row) {
    if (cells.size() != kColumns) {
        return false;
    }
    std::int64_t offset = 0;
    const bool read =
        readField(cells[0], row.startedUtc) && readField(cells[1], row.endedUtc) &&
        readInteger(cells[2], -kMaxOffsetSeconds, kMaxOffsetSeconds, offset) &&
        readField(cells[3], row.secondsAtStart) && readField(cells[4], row.secondsAtEnd) &&
        readField(cells[5], row.pageAtStart) && readField(cells[6], row.pageReached) &&
        readField(cells[7], row.startPage) && readField(cells[8], row.endPage) &&
        readField(cells[9], row.interval) && readEnd(cells[10], row.ended);
    row.utcOffsetSeconds = static_cast<std::int32_t>(offset);
    return read && row.endedUtc >= row.startedUtc && row.secondsAtEnd >= row.secondsAtStart;
}

// Splits the records of RFC 4180 text: fields split by commas, records by CRLF (or a bare LF,
// as an editor may save it), a quoted field holding commas, line breaks and doubled quotes.
// Calls `record(cells, complete)` for each; `complete` is false for a last record with no line
// break after it, or one whose quotes are not well formed.
template <typename Record>
void forEachRecord(std::string_view text, Record record) {
    std::vector<std::string> cells;
    std::string cell;
    bool wellFormed = true;
    bool torn = false;
    std::size_t i = 0;
    const auto endCell = [&] {
        cells.push_back(std::move(cell));
        cell.clear();
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && cell.empty()) {
            // A quoted field: up to the lone quote that closes it.
            bool closed = false;
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') {
                    cell += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            if (!closed) {
                torn = true;
                break;
            }
            if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                wellFormed = false;
            }
            continue;
        }
        if (c == ',') {
            endCell();
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += c == '\r' ? 2 : 1;
            endCell();
            record(cells, wellFormed);
            cells.clear();
            wellFormed = true;
            continue;
        } else {
            if (c == '"') {
                wellFormed = false;
            }
            cell += c;
        }
        ++i;
    }
    if (torn || !cell.empty() || !cells.empty()) {
        endCell();
        record(cells, false);
    }
}

}  // namespace

std::string_view segmentEndName(SegmentEnd end) {
    return kEndNames[static_cast<std::size_t>(end)];
}

std::string logHeaderLine() {
    std::string line{kFirstHeaderCell};
    line +=
        ",ended_utc,utc_offset_seconds,seconds_at_start,seconds_at_end,page_at_start,page_reached,"
        "start_page,end_page,interval,ended\r\n";
    return line;
}

std::string encodeLogRow(const LogRow& row) {
    std::string line;
    for (const std::int64_t value :
         {row.startedUtc, row.endedUtc, std::int64_t{row.utcOffsetSeconds},
          std::int64_t{row.secondsAtStart}, std::int64_t{row.secondsAtEnd},
          std::int64_t{row.pageAtStart}, std::int64_t{row.pageReached}, std::int64_t{row.startPage},
          std::int64_t{row.endPage}, std::int64_t{row.interval}}) {
        line += std::to_string(value);
        line += ',';
    }
    line += segmentEndName(row.ended);
    line += "\r\n";
    return line;
}

ParsedLog parseLog(std::string_view text) {
    ParsedLog log;
    bool first = true;
    forEachRecord(text, [&](const std::vector<std::string>& cells, bool complete) {
        const bool header = first && !cells.empty() && cells[0].starts_with(kLogHeaderStart);
        first = false;
        if (header || (cells.size() == 1 && cells[0].empty())) {
            return;  // the header, or an empty line
        }
        LogRow row;
        if (complete && rowOf(cells, row)) {
            log.rows.push_back(row);
        } else {
            ++log.skipped;
        }
    });
    return log;
}

}  // namespace zorabo
