// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reading_log/log_file.h"
#include "reading_log/log_row.h"

namespace zorabo {

// The log's file as the history reads it and edits it: every line as written, so that what
// is given back to the file is what was there, and each row with the line it came from.
// Following a file that a running timer appends to, only what it added is read.
class LogLines {
  public:
    // `path`: a folder's log, kLogFileName in it.
    explicit LogLines(std::string path);

    // Reads what the file holds beyond what was read already, or the whole of it again where
    // it is another file now or shorter than what was read (it was replaced). A last line
    // with no line break yet is left for a later read: it may be a row still being written.
    // True when the rows changed. A file that does not exist is an empty log; one that cannot
    // be read leaves the rows as they were and `error()` says why.
    bool refresh();

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] const std::vector<LogRow>& rows() const { return rows_; }
    // The lines that are not rows and not the header: edited by hand, or torn.
    [[nodiscard]] int skipped() const { return skipped_ + (tail_.empty() ? 0 : 1); }
    [[nodiscard]] const std::string& error() const { return error_; }

    // Replaces the file as a whole by one without the rows at `rowIndexes` (indexes into
    // `rows()`), every other line kept as it is, also the ones that are not rows, under the
    // log's lock (rewriteLog): what a running timer appended meanwhile goes with it. False,
    // with `error()` saying why, when the file could not be replaced, or was replaced by
    // another since it was read: then it stays as it was, and is read again.
    bool remove(std::span<const std::size_t> rowIndexes);
    // Replaces the file by one without rows: the header and the lines that are not rows.
    bool clear();

  private:
    void reset();
    void take(std::string_view text);
    bool replace(const std::vector<bool>& removed);
    [[nodiscard]] std::string readText() const;  // the text read so far, as it was

    std::string path_;
    std::vector<std::string> lines_;  // every complete line, with its line break
    std::vector<LogRow> rows_;
    std::string tail_;  // the text after the last line break
    int skipped_ = 0;
    std::uint64_t read_ = 0;  // the bytes read, up to the end of the tail
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string error_;
};

}  // namespace zorabo
