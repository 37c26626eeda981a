// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading_log/log_file.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/descriptor.h"

namespace zorabo {

namespace {

// Opening never waits (a FIFO is opened at once and then refused) and never follows a
// symbolic link.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
constexpr std::size_t kRecordLimit = 4096;

[[nodiscard]] bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

[[nodiscard]] std::string errorText(int error) {
    if (error == ELOOP) {
        return "it is a symbolic link";
    }
    return std::strerror(error);
}

// What is wrong with an open log for appending: not a regular file, another user's, or a
// file that does not begin as a reading log does (its header, or a row where that was taken
// out). Empty when nothing is.
[[nodiscard]] std::string checkOpenLog(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file";
    }
    if (status.st_uid != ::geteuid()) {
        return "it belongs to another user";
    }
    std::array<char, 256> start{};
    const ssize_t length = ::pread(fd, start.data(), start.size(), 0);
    if (length < 0) {
        return std::strerror(errno);
    }
    std::string_view first(start.data(), static_cast<std::size_t>(length));
    if (const std::size_t end = first.find('\n'); end != std::string_view::npos) {
        first = first.substr(0, end + 1);
    }
    if (!first.empty() && !first.starts_with(kLogHeaderStart) && parseLog(first).rows.size() != 1) {
        return "it is not a reading log";
    }
    return {};
}

struct OpenedLog {
    Descriptor fd;
    int error = 0;    // of the open itself
    std::string why;  // empty when opened
};

// Opens the log, or says why not. O_APPEND puts every write at the end of the file as it
// is then, even when the history window has replaced it meanwhile.
[[nodiscard]] OpenedLog openLog(int folder, int flags) {
    OpenedLog log;
    log.fd.reset(::openat(folder, std::string(kLogFileName).c_str(), flags | kOpenFlags, 0644));
    if (!log.fd.valid()) {
        log.error = errno;
        // A FIFO nobody reads cannot be opened for writing without waiting.
        log.why = log.error == ENXIO ? "it is not a regular file" : errorText(log.error);
        return log;
    }
    log.why = checkOpenLog(log.fd.get());
    if (!log.why.empty()) {
        log.fd.reset();
    }
    return log;
}

// How long a change of the log waits for its lock: the other change (a row appended, the
// history window's rewrite) takes a few milliseconds; a lock held longer is not a change's.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(10);

[[nodiscard]] bool lockWithin(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
    return true;
}

// The open file is still the one the log's name leads to.
[[nodiscard]] bool isNamed(int folder, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 &&
           ::fstatat(folder, std::string(kLogFileName).c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens the log for a change and holds its lock, so that one change goes after the other.
// The name is checked again once the lock is held: a rewrite that held it may have put a
// new file in its place meanwhile. `created`: the file was made now (`create` asks for that
// where there is none).
[[nodiscard]] OpenedLog lockedLog(int folder, bool create, bool& created) {
    constexpr int kFlags = O_RDWR | O_APPEND;
    OpenedLog log;
    for (int attempt = 0; attempt < 3; ++attempt) {
        log = openLog(folder, kFlags);
        created = false;
        if (create && log.error == ENOENT) {
            log = openLog(folder, kFlags | O_CREAT | O_EXCL);
            created = log.fd.valid();
            if (log.error == EEXIST) {
                continue;
            }
        }
        if (!log.fd.valid()) {
            return log;
        }
        if (!lockWithin(log.fd.get())) {
            log.why = "another program keeps it locked";
            log.fd.reset();
            return log;
        }
        if (isNamed(folder, log.fd.get())) {
            return log;
        }
    }
    log.fd.reset();
    log.why = "it keeps being replaced";
    return log;
}

}  // namespace

bool ReadingLog::fail(std::string why) {
    problem_ = std::move(why);
    if (!told_) {
        told_ = true;
        std::fprintf(
            stderr,
            "zorabo: the reading log %s cannot be written (%s); the timer runs on without it\n",
            std::string(kLogFileName).c_str(), problem_.c_str());
    }
    return false;
}

bool ReadingLog::append(const LogRow& row) {
    bool created = false;
    const OpenedLog log = lockedLog(folder_, true, created);
    if (!log.fd.valid()) {
        return fail(log.why);
    }
    const Descriptor& fd = log.fd;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        return fail(std::strerror(errno));
    }
    std::string bytes;
    if (status.st_size == 0) {
        bytes = logHeaderLine();
    } else {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, status.st_size - 1) == 1 && last != '\n') {
            bytes = "\r\n";
        }
    }
    bytes += encodeLogRow(row);
    if (!writeAll(fd.get(), bytes) || ::fdatasync(fd.get()) != 0) {
        // What a full disk took of the row goes again, and so does a file made for it.
        const int error = errno;
        if (created) {
            ::unlinkat(folder_, std::string(kLogFileName).c_str(), 0);
        } else {
            (void)::ftruncate(fd.get(), status.st_size);
        }
        return fail(std::strerror(error));
    }
    problem_.clear();
    return true;
}

bool ReadingLog::recordRun(const LogRow& row) {
    if (!replaceFile(folder_, kRunRecordName, encodeLogRow(row))) {
        return fail(std::string(kRunRecordName) + ": " + errorText(errno));
    }
    return true;
}

void ReadingLog::dropRunRecord() {
    ::unlinkat(folder_, std::string(kRunRecordName).c_str(), 0);
}

std::optional<LogRow> ReadingLog::recover() {
    // A replace of the record cut off before its rename left this.
    ::unlinkat(folder_, (std::string(kRunRecordName) + ".tmp").c_str(), 0);
    const Descriptor fd(
        ::openat(folder_, std::string(kRunRecordName).c_str(), O_RDONLY | kOpenFlags));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    std::array<char, kRecordLimit> text{};
    const ssize_t length = ::pread(fd.get(), text.data(), text.size(), 0);
    if (length < 0) {
        return std::nullopt;
    }
    const ParsedLog record =
        parseLog(std::string_view(text.data(), static_cast<std::size_t>(length)));
    if (record.rows.size() != 1) {
        dropRunRecord();  // not a record a run wrote: nothing to recover
        return std::nullopt;
    }
    LogRow row = record.rows.front();
    row.ended = SegmentEnd::Recovered;
    if (!append(row)) {
        return std::nullopt;  // kept for a start that can write the log
    }
    dropRunRecord();
    return row;
}

std::optional<std::string> logProblem(int folder) {
    const OpenedLog log = openLog(folder, O_RDONLY);
    if (!log.fd.valid()) {
        if (log.error == ENOENT) {
            // No log yet: the folder must take a new file.
            if (::faccessat(folder, ".", W_OK, AT_EACCESS) != 0) {
                return errorText(errno);
            }
            return std::nullopt;
        }
        return log.why;
    }
    if (::faccessat(folder, std::string(kLogFileName).c_str(), W_OK,
                    AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        return errorText(errno);
    }
    return std::nullopt;
}

bool rewriteLog(int folder, const std::function<std::string(std::string_view)>& edit) {
    bool created = false;
    const OpenedLog log = lockedLog(folder, false, created);
    if (!log.fd.valid()) {
        errno = log.error != 0 ? log.error : EINVAL;
        return false;
    }
    std::string text;
    std::array<char, 65536> buffer{};
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(log.fd.get(), buffer.data(), buffer.size(), at);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
        at += got;
    }
    // The lock goes with the old file once the new one is in its place.
    return replaceFile(folder, kLogFileName, edit(text));
}

bool replaceFile(int folder, std::string_view name, std::string_view text) {
    const std::string target(name);
    const std::string temporary = target + ".tmp";
    Descriptor fd(
        ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kOpenFlags, 0644));
    if (!fd.valid()) {
        return false;
    }
    struct stat status {};
    bool written = ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode) &&
                   writeAll(fd.get(), text) && ::fdatasync(fd.get()) == 0;
    written = fd.close() && written;
    if (!written || ::renameat(folder, temporary.c_str(), folder, target.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        errno = error;
        return false;
    }
    return true;
}

}  // namespace zorabo
