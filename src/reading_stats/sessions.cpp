// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading_stats/sessions.h"

#include "reading_stats/reading_days.h"

namespace zorabo {

// Groups consecutive log rows into sessions and works out their pace. sessionsOf makes one pass in
// the order given, carrying over only whether the last session may still grow.
std::optional<double> Session::secondsPerPage() const {
    if (pages <= 0) {
        return std::nullopt;
    }
    // Time runs from the first start to the last end, pauses included: 1200 seconds over 10 pages
    // give 120.
    return static_cast<double>(endedUtc - startedUtc) / static_cast<double>(pages);
}

std::vector<Session> sessionsOf(std::span<const LogRow> rows) {
    std::vector<Session> sessions;
    bool open = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LogRow& row = rows[i];
        if (open &&
            readingDayOf(row.startedUtc, row.utcOffsetSeconds) !=
                readingDayOf(sessions.back().startedUtc, sessions.back().utcOffsetSeconds)) {
            open = false;
        }
        if (!open) {
            sessions.push_back(Session{.firstRow = i,
                                       .startedUtc = row.startedUtc,
                                       .utcOffsetSeconds = row.utcOffsetSeconds});
        }
        Session& session = sessions.back();
        ++session.rowCount;
        session.endedUtc = row.endedUtc;
        session.pages += pagesRead(row);
        session.secondsCounted += secondsRead(row);
        session.interval = row.interval;
        // Only a stop or an interval change lets the next row join, and then only on the reading
        // day the session began.
        open = row.ended == SegmentEnd::Stop || row.ended == SegmentEnd::Interval;
    }
    return sessions;
}

}  // namespace zorabo
