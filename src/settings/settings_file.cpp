#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "errors/runtime_error.h"

namespace zorabo {

namespace {

// No settings line needs more; a larger file is not one this program wrote.
constexpr std::size_t kFileSizeLimit = 64 * 1024;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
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

[[noreturn]] void failAccess(std::string_view fileName, std::string_view action, int error) {
    throw RuntimeError(
        error_number::kFileAccess,
        std::string(fileName) + ": cannot be " + std::string(action) + ": " + std::strerror(error));
}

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

// The permissions the replaced file keeps: those of the file there, else those an ordinary
// newly created file gets.
[[nodiscard]] mode_t fileModeFor(const std::string& name) {
    struct stat existing {};
    if (::stat(name.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    // umask can only be read by setting it; the program saves from its one thread.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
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

}  // namespace

std::optional<Settings> readSettingsFile(std::string_view fileName) {
    const std::string name(fileName);
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        failAccess(fileName, "opened", errno);
    }
    std::string content;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            failAccess(fileName, "read", errno);
        }
        if (got == 0) {
            break;
        }
        content.append(buffer.data(), static_cast<std::size_t>(got));
        if (content.size() > kFileSizeLimit) {
            throw RuntimeError(
                error_number::kOverflow,
                name + ": the file is larger than " + std::to_string(kFileSizeLimit) + " bytes");
        }
    }
    return parseSettings(content, fileName);
}

namespace {
// The rename lasts through a power cut only once the folder is on disk too. The new file is
// in place already, so a failure here is not reported.
void syncFolderOf(const std::string& name) {
    const std::string parent = std::filesystem::path(name).parent_path().string();
    const std::string folder = parent.empty() ? std::string(".") : parent;
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
}
}  // namespace

void writeSettingsFile(std::string_view fileName, const Settings& settings) {
    const std::string line = formatSettingsLine(settings);
    const std::string name = replacedPath(std::string(fileName));
    std::string temporaryName = name + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporaryName.data(), O_CLOEXEC));
    if (!file.valid()) {
        failAccess(fileName, "written", errno);
    }
    const auto discard = [&](std::string_view action) {
        const int error = errno;
        ::unlink(temporaryName.c_str());
        failAccess(fileName, action, error);
    };
    if (::fchmod(file.get(), fileModeFor(name)) != 0) {
        discard("written");
    }
    if (!writeAll(file.get(), line) || ::fsync(file.get()) != 0) {
        discard("written");
    }
    if (!file.close()) {
        discard("written");
    }
    if (::rename(temporaryName.c_str(), name.c_str()) != 0) {
        discard("replaced");
    }
    syncFolderOf(name);
}

}  // namespace zorabo
