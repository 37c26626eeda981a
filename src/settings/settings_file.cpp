// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "errors/runtime_error.h"
#include "platform/descriptor.h"
#include "platform/file_owner.h"

namespace zorabo {

namespace {

[[noreturn]] void failAccess(std::string_view fileName, std::string_view action,
                             std::string_view why) {
    throw RuntimeError(
        error_number::kFileAccess,
        std::string(fileName) + ": cannot be " + std::string(action) + ": " + std::string(why));
}

[[noreturn]] void failAccess(std::string_view fileName, std::string_view action, int error) {
    failAccess(fileName, action, std::strerror(error));
}

constexpr std::string_view kNotRegular = "not a regular file";

// Opening never waits: a FIFO or a device is opened at once and then refused as what it is.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

[[nodiscard]] bool isRegular(int fd, struct stat* status = nullptr) {
    struct stat own {};
    struct stat& s = status != nullptr ? *status : own;
    return ::fstat(fd, &s) == 0 && S_ISREG(s.st_mode);
}

[[nodiscard]] bool writeAll(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

// A settings file that is a symbolic link is replaced where the link points, so the link
// stays. A link the kernel would not follow for the user (another user's, in a folder
// anyone may write to) is not followed here either: the path stops at it and `untrusted`
// names its owner.
[[nodiscard]] std::string replacedPath(int folder, const std::string& name,
                                       std::optional<uid_t>* untrusted = nullptr) {
    constexpr int kLinkLimit = 40;
    std::filesystem::path path(name);
    struct stat status {};
    for (int i = 0;
         i < kLinkLimit && ::fstatat(folder, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(status.st_mode);
         ++i) {
        if (const std::optional<uid_t> owner = untrustedLinkOwner(folder, path.string())) {
            if (untrusted != nullptr) {
                *untrusted = owner;
            }
            break;
        }
        std::array<char, 4096> target{};
        const ssize_t length = ::readlinkat(folder, path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) == target.size()) {
            break;
        }
        const std::filesystem::path linked(std::string(target.data(), length));
        path = linked.is_absolute() ? linked : path.parent_path() / linked;
    }
    return path.string();
}

// The one temporary file a save uses, beside the file it replaces. A save that was cut off
// leaves it behind; the next save takes it over and the next start-up removes it.
[[nodiscard]] std::string temporaryPathOf(const std::string& replaced) {
    return replaced + ".tmp";
}

[[nodiscard]] bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// How long a save waits for the lock of the temporary file: another save of the same file
// takes a few milliseconds; a lock held longer is not a save's.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(10);

// Opens the temporary file and holds its lock: another save of the same file goes first.
// The name is checked again once the lock is held, because the save that held it before
// may have renamed that file into place or removed it meanwhile. A lock that stays held
// is given up on after kLockWait (EWOULDBLOCK).
[[nodiscard]] Descriptor lockTemporary(int folder, const std::string& temporary, mode_t mode) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        Descriptor file(::openat(folder, temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_NOFOLLOW | kOpenFlags, mode));
        if (!file.valid()) {
            return file;
        }
        struct stat opened {};
        struct stat named {};
        if (!isRegular(file.get(), &opened)) {
            errno = EINVAL;
            return Descriptor();
        }
        if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            if (::fstatat(folder, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                sameFile(opened, named)) {
                return file;
            }
        } else if (errno != EWOULDBLOCK) {
            return Descriptor();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            return Descriptor();
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

// A temporary file left by a save that never finished, unless a save holds it right now.
void removeLeftoverTemporary(int folder, const std::string& replaced) {
    const std::string temporary = temporaryPathOf(replaced);
    const Descriptor file(::openat(folder, temporary.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags));
    struct stat opened {};
    struct stat named {};
    if (file.valid() && isRegular(file.get(), &opened) &&
        ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(opened, named)) {
        ::unlinkat(folder, temporary.c_str(), 0);
    }
}

// The rename lasts through a power cut only once the folder is on disk too. The new file is
// in place already, so a failure here is not reported.
void syncFolderOf(int folder, const std::string& name) {
    const std::filesystem::path parent = std::filesystem::path(name).parent_path();
    const std::string path = parent.empty() ? std::string(".") : parent.string();
    const Descriptor dir(::openat(folder, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
}

// The permissions a newly created file gets.
[[nodiscard]] mode_t newFileMode() {
    // umask can only be read by setting it; the program saves from its one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

// The whole line written over the start of the open file, which is then cut after it. A
// shorter line cut off before the end leaves the new line followed by the old line's tail,
// and nothing after the seventh field is read.
[[nodiscard]] bool rewriteInPlace(int fd, std::string_view line) {
    return writeAll(fd, line, 0) && ::ftruncate(fd, static_cast<off_t>(line.size())) == 0 &&
           ::fsync(fd) == 0;
}

// The descriptors a save opens (the file, its temporary file, the folder to flush), held
// from start-up on: a process whose descriptor table has filled meanwhile still saves.
constexpr std::size_t kSaveDescriptors = 3;
std::array<Descriptor, kSaveDescriptors> reserved;

void reserveDescriptors() {
    for (Descriptor& each : reserved) {
        if (!each.valid()) {
            each.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        }
    }
}

// Hands the reserved descriptors to the save for its lifetime, and takes them back after.
class ReservedForTheSave {
  public:
    ReservedForTheSave() {
        for (Descriptor& each : reserved) {
            each.reset();
        }
    }
    ~ReservedForTheSave() { reserveDescriptors(); }
    ReservedForTheSave(const ReservedForTheSave&) = delete;
    ReservedForTheSave& operator=(const ReservedForTheSave&) = delete;
};

}  // namespace

void keepDescriptorsForSaving() {
    reserveDescriptors();
}

std::optional<Settings> readSettingsFile(std::string_view fileName, int folder) {
    const std::string name(fileName);
    removeLeftoverTemporary(folder, replacedPath(folder, name));
    const Descriptor file(::openat(folder, name.c_str(), O_RDONLY | kOpenFlags));
    if (!file.valid()) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        failAccess(fileName, "opened", errno);
    }
    if (!isRegular(file.get())) {
        failAccess(fileName, "opened", kNotRegular);
    }
    // One byte past what the reader looks at tells it that the file goes on.
    std::string content(kSettingsReadLimit + 1, '\0');
    std::size_t size = 0;
    while (size < content.size()) {
        const ssize_t got = ::read(file.get(), content.data() + size, content.size() - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            failAccess(fileName, "read", errno);
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    content.resize(size);
    return parseSettings(content, fileName);
}

void writeSettingsFile(std::string_view fileName, const Settings& settings, int folder) {
    const ReservedForTheSave descriptors;
    const std::string line = formatSettingsLine(settings);
    std::optional<uid_t> untrusted;
    const std::string name = replacedPath(folder, std::string(fileName), &untrusted);
    if (untrusted) {
        failAccess(name, "written", untrustedLinkText(*untrusted));
    }

    // A file that is there must be one the user may write, as the plain rewrite of it would
    // need; it is opened now so that it can be rewritten in place if need be.
    Descriptor existing(::openat(folder, name.c_str(), O_WRONLY | kOpenFlags));
    struct stat status {};
    if (existing.valid()) {
        if (!isRegular(existing.get(), &status)) {
            failAccess(fileName, "written", kNotRegular);
        }
    } else if (errno != ENOENT) {
        failAccess(fileName, "written", errno);
    }
    const mode_t mode = existing.valid() ? status.st_mode & 07777 : newFileMode();

    // Where the new file cannot be had (a folder that takes no new file, a full disk, a
    // lock on the temporary file that stays held), a writable file is rewritten where it
    // is: the line fits in the file's own block.
    const auto rewriteExisting = [&](int error) {
        if (!existing.valid()) {
            failAccess(fileName, "written", error);
        }
        if (!rewriteInPlace(existing.get(), line) || !existing.close()) {
            failAccess(fileName, "written", errno);
        }
    };
    const std::string temporary = temporaryPathOf(name);
    Descriptor file = lockTemporary(folder, temporary, mode);
    if (!file.valid()) {
        rewriteExisting(errno);
        return;
    }
    if (::ftruncate(file.get(), 0) != 0 || ::fchmod(file.get(), mode) != 0 ||
        !writeAll(file.get(), line, 0) || ::fsync(file.get()) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        if (error != ENOSPC && error != EDQUOT) {
            failAccess(fileName, "written", error);
        }
        rewriteExisting(error);
        return;
    }
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder, temporary.c_str(), 0);
        failAccess(fileName, "replaced", error);
    }
    syncFolderOf(folder, name);
    // Closing releases the lock; the line is on disk already.
    (void)file.close();
}

}  // namespace zorabo
