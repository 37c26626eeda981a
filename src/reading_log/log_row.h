// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorabo {

// How a stretch of reading ended.
enum class SegmentEnd { Stop, End, Reset, Quit, Interval, Recovered };

// One row of the reading log: a stretch in which the clock ran with unchanged settings.
struct LogRow {
    std::int64_t startedUtc = 0;  // UTC epoch seconds
    std::int64_t endedUtc = 0;
    std::int32_t utcOffsetSeconds = 0;  // the local offset from UTC when it started
    std::int32_t secondsAtStart = 0;    // the reading time counted, at its start and its end
    std::int32_t secondsAtEnd = 0;
    std::int32_t pageAtStart = 0;  // the page shown at its start, and the page reached
    std::int32_t pageReached = 0;
    std::int32_t startPage = 0;  // the start-page and end-page fields, and the interval
    std::int32_t endPage = 0;
    std::int32_t interval = 0;
    SegmentEnd ended = SegmentEnd::Stop;

    friend bool operator==(const LogRow&, const LogRow&) = default;
};

// The log as read: the rows that parse, in the file's order, and how many lines did not
// (a torn last line, a line edited by hand).
struct ParsedLog {
    std::vector<LogRow> rows;
    int skipped = 0;
};

// How the log names the end: stop, end, reset, quit, interval, recovered.
[[nodiscard]] std::string_view segmentEndName(SegmentEnd end);

// How the header begins, whichever the format's version.
inline constexpr std::string_view kLogHeaderStart = "started_utc (zorabo log ";
// The file's first line, naming the columns and the format's version.
[[nodiscard]] std::string logHeaderLine();
// One row as a CSV line (RFC 4180), ending in CRLF.
[[nodiscard]] std::string encodeLogRow(const LogRow& row);
// Every row of a log's text; time linear in its length.
[[nodiscard]] ParsedLog parseLog(std::string_view text);

}  // namespace zorabo
