#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "errors/runtime_error.h"

namespace zorabo {

namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }

    // Closes now so that the error of the close itself can be reported.
    [[nodiscard]] bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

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
// stays.
[[nodiscard]] std::string replacedPath(const std::string& name) {
    constexpr int kLinkLimit = 40;
    std::filesystem::path path(name);
    std::error_code error;
    for (int i = 0; i < kLinkLimit && std::filesystem::is_symlink(path, error); ++i) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) {
            break;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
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

// Opens the temporary file and holds its lock: another save of the same file waits for
// this one. The name is checked again once the lock is held, because the save that held
// it before may have renamed that file into place or removed it meanwhile.
[[nodiscard]] FileDescriptor lockTemporary(const std::string& temporary, mode_t mode) {
    constexpr int kAttempts = 100;
    for (int i = 0; i < kAttempts; ++i) {
        FileDescriptor file(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | kOpenFlags, mode));
        if (!file.valid()) {
            return file;
        }
        struct stat opened {};
        struct stat named {};
        if (!isRegular(file.get(), &opened)) {
            errno = EINVAL;
            return FileDescriptor();
        }
        if (::flock(file.get(), LOCK_EX) != 0) {
            return FileDescriptor();
        }
        if (::lstat(temporary.c_str(), &named) == 0 && sameFile(opened, named)) {
            return file;
        }
    }
    errno = EBUSY;
    return FileDescriptor();
}

// A temporary file left by a save that never finished, unless a save holds it right now.
void removeLeftoverTemporary(const std::string& replaced) {
    const std::string temporary = temporaryPathOf(replaced);
    const FileDescriptor file(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags));
    struct stat opened {};
    struct stat named {};
    if (file.valid() && isRegular(file.get(), &opened) &&
        ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::lstat(temporary.c_str(), &named) == 0 &&
        sameFile(opened, named)) {
        ::unlink(temporary.c_str());
    }
}

// The rename lasts through a power cut only once the folder is on disk too. The new file is
// in place already, so a failure here is not reported.
void syncFolderOf(const std::string& name) {
    const std::filesystem::path parent = std::filesystem::path(name).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

}  // namespace

std::optional<Settings> readSettingsFile(std::string_view fileName) {
    const std::string name(fileName);
    removeLeftoverTemporary(replacedPath(name));
    const FileDescriptor file(::open(name.c_str(), O_RDONLY | kOpenFlags));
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

void writeSettingsFile(std::string_view fileName, const Settings& settings) {
    const std::string line = formatSettingsLine(settings);
    const std::string name = replacedPath(std::string(fileName));

    // A file that is there must be one the user may write, as the plain rewrite of it would
    // need; it is opened now so that it can be rewritten in place if need be.
    FileDescriptor existing(::open(name.c_str(), O_WRONLY | kOpenFlags));
    struct stat status {};
    if (existing.valid()) {
        if (!isRegular(existing.get(), &status)) {
            failAccess(fileName, "written", kNotRegular);
        }
    } else if (errno != ENOENT) {
        failAccess(fileName, "written", errno);
    }
    const mode_t mode = existing.valid() ? status.st_mode & 07777 : newFileMode();

    const std::string temporary = temporaryPathOf(name);
    FileDescriptor file = lockTemporary(temporary, mode);
    if (!file.valid()) {
        // A folder that takes no new file (a shared folder, a full disk) still lets a
        // writable file be rewritten where it is.
        const int error = errno;
        if (!existing.valid()) {
            failAccess(fileName, "written", error);
        }
        if (!rewriteInPlace(existing.get(), line)) {
            failAccess(fileName, "written", errno);
        }
        if (!existing.close()) {
            failAccess(fileName, "written", errno);
        }
        return;
    }
    const auto discard = [&](std::string_view action) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failAccess(fileName, action, error);
    };
    if (::ftruncate(file.get(), 0) != 0 || ::fchmod(file.get(), mode) != 0 ||
        !writeAll(file.get(), line, 0) || ::fsync(file.get()) != 0) {
        discard("written");
    }
    if (::rename(temporary.c_str(), name.c_str()) != 0) {
        discard("replaced");
    }
    syncFolderOf(name);
    // Closing releases the lock; the line is on disk already.
    (void)file.close();
}

}  // namespace zorabo
