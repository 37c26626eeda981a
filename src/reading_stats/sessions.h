// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "reading_log/log_row.h"

namespace zorabo {

// A session: the rows of one sitting, from a START to the last STOP of it. Rows join into one
// session while each ends by STOP or by a change of the interval; a row that ends by reset, at
// the end page, with the program's end or recovered from a run cut off ends its session, and
// so does a new reading day: a STOP in the evening and a START the next morning are two
// sessions.
struct Session {
    std::size_t firstRow = 0;  // the rows it takes, as indexes into the rows given
    std::size_t rowCount = 0;
    std::int64_t startedUtc = 0;
    std::int64_t endedUtc = 0;
    std::int32_t utcOffsetSeconds = 0;
    std::int64_t pages = 0;
    std::int64_t secondsCounted = 0;
    std::int32_t interval = 0;  // the interval set at its last row

    // The pace kept: the wall time from its START to its last STOP, pauses included, over the
    // pages read; nullopt when it turned no page.
    [[nodiscard]] std::optional<double> secondsPerPage() const;
};

// The sessions of the rows, in order; linear time.
[[nodiscard]] std::vector<Session> sessionsOf(std::span<const LogRow> rows);

}  // namespace zorabo
