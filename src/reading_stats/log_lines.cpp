// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading_stats/log_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/descriptor.h"

namespace zorabo {

namespace {

// Holds a log file's lines and rows in memory, follows the file as it grows and writes it back
// without chosen rows. refresh passes new bytes to take, which stores complete lines and keeps the
// rest as the tail; remove and clear both go through replace, which ends by refreshing. The lines,
// the tail and the byte count must stay in step, because replace compares them with the file to
// tell whether it is still the one that was read.
std::string describe(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Reads from `offset` to the end of the file.
bool readFrom(int fd, std::uint64_t offset, std::string& text) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
}

}  // namespace

LogLines::LogLines(std::string path) : path_(std::move(path)) {}

// Leaves the device and inode alone: refresh sets them itself when it starts on another file.
void LogLines::reset() {
    lines_.clear();
    rows_.clear();
    tail_.clear();
    skipped_ = 0;
    read_ = 0;
}

void LogLines::take(std::string_view text) {
    // The unfinished line from the last read goes in front: a tail of "ab" and new text "c\nde"
    // make the line "abc\n" and the tail "de".
    std::string pending = std::move(tail_);
    tail_.clear();
    pending.append(text);
    // npos + 1 wraps round to 0, so text without a break goes whole into the tail.
    const std::size_t complete = pending.rfind('\n') + 1;  // 0 where there is no line break
    const std::string_view lines(pending.data(), complete);
    const ParsedLog parsed = parseLog(lines);
    rows_.insert(rows_.end(), parsed.rows.begin(), parsed.rows.end());
    skipped_ += parsed.skipped;
    for (std::size_t begin = 0; begin < complete;) {
        const std::size_t end = pending.find('\n', begin) + 1;
        lines_.emplace_back(pending, begin, end - begin);
        begin = end;
    }
    tail_ = pending.substr(complete);
}

bool LogLines::refresh() {
    // Without O_NONBLOCK, opening a FIFO at this path would wait for a writer; the check for a
    // regular file below then turns it away.
    const Descriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid() && errno == ENOENT) {
        const bool had = !rows_.empty();
        reset();
        error_.clear();
        return had;
    }
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
        error_ = describe(path_, errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error_ = path_ + ": not a regular file";
        return false;
    }
    const std::size_t before = rows_.size();
    // The same file, no shorter than what was read, is taken to have only grown, and reading goes
    // on at read_.
    const bool replaced = status.st_dev != device_ || status.st_ino != inode_ ||
                          static_cast<std::uint64_t>(status.st_size) < read_;
    if (replaced) {
        reset();
        device_ = status.st_dev;
        inode_ = status.st_ino;
    }
    std::string text;
    // On failure the partial text is dropped and read_ does not move, so the next refresh starts
    // again from the same offset.
    if (!readFrom(fd.get(), read_, text)) {
        error_ = describe(path_, errno);
        return false;
    }
    error_.clear();
    read_ += text.size();
    take(text);
    return replaced || rows_.size() != before;
}

std::string LogLines::readText() const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
    }
    return text + tail_;
}

bool LogLines::replace(const std::vector<bool>& removed) {
    // Which lines are rows is told line by line only here: the reading takes them together.
    std::string text;
    std::size_t row = 0;
    for (const std::string& line : lines_) {
        const bool isRow = parseLog(line).rows.size() == 1;
        // Counts only the lines that are rows, so `row` matches the indexes of rows(); other lines
        // are kept whatever `removed` says.
        if (!isRow || row >= removed.size() || !removed[row]) {
            text += line;
        }
        row += isRow ? 1 : 0;
    }
    if (row != rows_.size()) {
        // A quoted cell holding a line break: a row of two lines.
        error_ = path_ + ": a row spans lines; edit the file by hand";
        return false;
    }
    // The tail comes last so that bytes appended since the read follow it directly and complete a
    // half-written row.
    text += tail_;

    // Under the log's lock, what a running timer appended since the last read goes over too.
    const std::filesystem::path file(path_);
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    const Descriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool changed = false;
    const bool rewritten =
        folderFd.valid() && rewriteLog(folderFd.get(), [&](std::string_view now) {
            // The file must still begin with exactly the bytes read. With 500 read and 560 there
            // now, the last 60 are carried over behind the edited text; where the beginning
            // differs, the file's own text is given back.
            changed = now.size() < read_ || now.substr(0, read_) != readText();
            return changed ? std::string(now) : text + std::string(now.substr(read_));
        });
    if (!rewritten || changed) {
        // Put together before refresh, whose system calls can change errno, and stored after it,
        // because refresh clears or overwrites error_.
        const std::string why = changed ? path_ + ": it changed meanwhile; nothing was deleted"
                                        : describe(path_, errno);
        device_ = 0;
        inode_ = 0;
        refresh();
        error_ = why;
        return false;
    }
    // Forgetting which file was read makes refresh start from the first byte, so lines and rows
    // match the new contents.
    device_ = 0;
    inode_ = 0;
    refresh();
    return true;
}

bool LogLines::remove(std::span<const std::size_t> rowIndexes) {
    std::vector<bool> removed(rows_.size(), false);
    for (const std::size_t index : rowIndexes) {
        // An index out of range is ignored, and one given twice removes its row once.
        if (index < removed.size()) {
            removed[index] = true;
        }
    }
    return replace(removed);
}

bool LogLines::clear() {
    return replace(std::vector<bool>(rows_.size(), true));
}

}  // namespace zorabo
