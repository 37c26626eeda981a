// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reading_log/log_row.h"

namespace zorabo {
namespace {

const LogRow kRow{1'700'000'000,       1'700'000'600, 32'400, 60, 660, 12, 20, 10, 300, 75,
                  SegmentEnd::Interval};

TEST(LogRows, EncodedRowsParseBackInOrderUnderTheirHeader) {
    LogRow second = kRow;
    second.startedUtc = 1'700'000'700;
    second.endedUtc = 1'700'000'700;
    second.utcOffsetSeconds = -12'600;
    second.pageAtStart = -5;  // the form's fields may hold any value the settings file keeps
    second.interval = -180;
    second.ended = SegmentEnd::Recovered;
    const std::string text = logHeaderLine() + encodeLogRow(kRow) + encodeLogRow(second);
    const ParsedLog log = parseLog(text);
    EXPECT_EQ(log.rows, (std::vector<LogRow>{kRow, second}));
    EXPECT_EQ(log.skipped, 0);
}

TEST(LogRows, AreCsvLinesASpreadsheetReads) {
    EXPECT_EQ(encodeLogRow(kRow),
              "1700000000,1700000600,32400,60,660,12,20,10,300,75,interval\r\n");
    const std::string header = logHeaderLine();
    EXPECT_TRUE(header.ends_with("\r\n"));
    EXPECT_NE(header.find("zorabo log 1"), std::string::npos)
        << "the header names the format's version";
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 10) << "a title for every column";
    for (const SegmentEnd end : {SegmentEnd::Stop, SegmentEnd::End, SegmentEnd::Reset,
                                 SegmentEnd::Quit, SegmentEnd::Interval, SegmentEnd::Recovered}) {
        LogRow row = kRow;
        row.ended = end;
        EXPECT_EQ(parseLog(encodeLogRow(row)).rows, std::vector<LogRow>{row})
            << segmentEndName(end);
    }
}

TEST(LogRows, ReadAsASpreadsheetOrEditorSavesThem) {
    // Quoted cells, bare line feeds, an empty line and no header: the same row each time.
    for (const char* text : {
             "\"1700000000\",1700000600,32400,60,660,12,20,10,300,75,\"interval\"\r\n",
             "1700000000,1700000600,32400,60,660,12,20,10,300,75,interval\n\n",
             "\r\n1700000000,1700000600,32400,60,660,12,20,10,300,75,interval\r\n",
         }) {
        const ParsedLog log = parseLog(text);
        EXPECT_EQ(log.rows, std::vector<LogRow>{kRow}) << text;
        EXPECT_EQ(log.skipped, 0) << text;
    }
}

TEST(LogRows, LinesThatDoNotParseAreSkippedAndCounted) {
    const std::string good = encodeLogRow(kRow);
    struct Case {
        const char* why;
        std::string line;
    };
    const std::vector<Case> cases{
        {"a torn last line", good.substr(0, good.size() - 1)},
        {"torn inside a quote", "1700000000,\"17000"},
        {"a field short", "1700000000,1700000600,32400,60,660,12,20,10,300,75\r\n"},
        {"a field more", "1700000000,1700000600,32400,60,660,12,20,10,300,75,stop,x\r\n"},
        {"not a number", "1700000000,1700000600,32400,sixty,660,12,20,10,300,75,stop\r\n"},
        {"a number and more", "1700000000,1700000600,32400,60s,660,12,20,10,300,75,stop\r\n"},
        {"an empty cell", "1700000000,,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"an unknown end", "1700000000,1700000600,32400,60,660,12,20,10,300,75,paused\r\n"},
        {"ends before it starts", "1700000600,1700000000,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"counts backwards", "1700000000,1700000600,32400,660,60,12,20,10,300,75,stop\r\n"},
        {"an epoch before 1970", "-1,1700000600,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"an offset no zone has", "1700000000,1700000600,86400,60,660,12,20,10,300,75,stop\r\n"},
        {"a page out of range",
         "1700000000,1700000600,32400,60,660,12,99999999999,10,300,75,stop\r\n"},
        {"text after a quote", "\"1700000000\"x,1700000600,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"a stray quote", "17000\"00000,1700000600,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"a header of its own", "start,end\r\n"},
    };
    for (const Case& c : cases) {
        // Between good rows, so that one bad line costs only itself (a torn one is last).
        const ParsedLog log =
            parseLog(logHeaderLine() + good + c.line + (c.line.ends_with('\n') ? good : ""));
        EXPECT_EQ(log.skipped, 1) << c.why;
        EXPECT_EQ(log.rows.size(), c.line.ends_with('\n') ? 2u : 1u) << c.why;
    }
}

TEST(LogRows, AQuotedCellMayHoldCommasAndLineBreaks) {
    // A hand-written note in a row makes it a bad row, one only, not two broken ones.
    const std::string text =
        logHeaderLine() + "1700000000,\"a, \"\"long\"\"\r\nnote\",1\r\n" + encodeLogRow(kRow);
    const ParsedLog log = parseLog(text);
    EXPECT_EQ(log.rows, std::vector<LogRow>{kRow});
    EXPECT_EQ(log.skipped, 1);
}

}  // namespace
}  // namespace zorabo
