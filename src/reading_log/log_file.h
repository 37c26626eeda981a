// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "reading_log/log_row.h"

namespace zorabo {

// The log beside the settings file in the working folder, and the one-line record of the
// run in progress beside it, which the next start in that folder folds into the log.
inline constexpr std::string_view kLogFileName = "reading-log.csv";
inline constexpr std::string_view kRunRecordName = "reading-log.run";

// The reading log of a folder (a descriptor held open, or AT_FDCWD). Rows are only ever
// appended; a log that cannot be written never throws: the first failure is told on
// standard error, once, and problem() keeps why.
class ReadingLog {
  public:
    explicit ReadingLog(int folder = AT_FDCWD) : folder_(folder) {}

    // One row appended in one write, then flushed to disk with fdatasync, under the log's
    // lock. A new or empty file gets the header first, in the same write; a torn last line
    // is ended first, so that it stays a line of its own.
    bool append(const LogRow& row);

    // Replaces the record of the run in progress at once, as a whole; a cut-off replace
    // leaves the old record.
    bool recordRun(const LogRow& row);
    // The run has its row: its record goes.
    void dropRunRecord();
    // A record left by a run that never ended (killed, power lost) goes into the log as
    // `recovered`, and then away. Returns the row it appended.
    std::optional<LogRow> recover();

    // Why the log could not be written; empty while it could.
    [[nodiscard]] const std::string& problem() const { return problem_; }

  private:
    bool fail(std::string why);

    int folder_;
    std::string problem_;
    bool told_ = false;
};

// Why the folder's log cannot be appended to, looked at without writing (a symbolic link,
// not a regular file, another user's file, not a reading log, no permission); nullopt when
// nothing is seen against it.
[[nodiscard]] std::optional<std::string> logProblem(int folder = AT_FDCWD);

// Replaces the folder's log as a whole with what `edit` makes of its text (the history
// window's delete and clear), under the log's lock: a row the timer appends meanwhile goes
// into the new file, never into the old one. False, with errno, when it could not be (the log
// is then as it was).
[[nodiscard]] bool rewriteLog(int folder, const std::function<std::string(std::string_view)>& edit);

// Replaces the named file of the folder as a whole: the text goes to a temporary file
// beside it (name + ".tmp"), is flushed to disk and renamed over it. False, with errno, when
// it failed; the old file is then as it was and no temporary file is left.
[[nodiscard]] bool replaceFile(int folder, std::string_view name, std::string_view text);

}  // namespace zorabo
