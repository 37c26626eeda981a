// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/folder_timer_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

namespace zorabo {

namespace {
// How long a later start tries to reach the first: the first listens a moment after it
// took the lock, and one that is ending lets go of it soon.
constexpr auto kReach = std::chrono::seconds(5);
constexpr auto kRetry = std::chrono::milliseconds(20);
constexpr char kShown = '+';

std::string lockFile(const std::string& path) {
    return path + ".lock";
}

// The socket's address; nullopt when its path is too long for one.
std::optional<sockaddr_un> socketAddress(const std::string& path) {
    const std::string name = path + ".socket";
    sockaddr_un address{};
    if (name.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return address;
}

// The lock of the folder, held: -1 when another process holds it (EWOULDBLOCK) or it
// cannot be had. The name is checked once the lock is held, because the timer that held
// it before removes it as it ends.
int takeLock(const std::string& path) {
    const std::string name = lockFile(path);
    for (;;) {
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return -1;
        }
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            return fd;
        }
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            errno = error;
            return -1;
        }
    }
}

// Asks the timer listening at the address to show itself: nullopt when none listens,
// else whether it answered that it did.
std::optional<bool> askToShow(const sockaddr_un& address, std::chrono::milliseconds bound) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<bool> shown;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        pollfd answer{fd, POLLIN, 0};
        char byte = 0;
        shown = ::poll(&answer, 1, static_cast<int>(bound.count())) == 1 &&
                ::read(fd, &byte, 1) == 1 && byte == kShown;
    }
    ::close(fd);
    return shown;
}
}  // namespace

FolderTimerLock::FolderTimerLock() {
    struct stat folder {};
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty() || ::stat(".", &folder) != 0) {
        return;
    }
    path_ =
        QFile::encodeName(
            QDir(runtime).filePath(
                QStringLiteral("zorabo-%1-%2").arg(folder.st_dev, 0, 16).arg(folder.st_ino, 0, 16)))
            .toStdString();
    const std::optional<sockaddr_un> address = socketAddress(path_);
    const auto deadline = std::chrono::steady_clock::now() + kReach;
    while (address) {
        lock_ = takeLock(path_);
        if (lock_ >= 0 || errno != EWOULDBLOCK) {
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (const std::optional<bool> shown = askToShow(*address, left)) {
            std::fprintf(stderr, *shown ? "zorabo: a timer runs in this folder already; its "
                                          "window is brought to the front\n"
                                        : "zorabo: a timer runs in this folder already and "
                                          "did not answer\n");
            return;
        }
        // Not listening yet, or ending and about to let go of the lock.
        if (left.count() <= 0) {
            std::fprintf(stderr,
                         "zorabo: a timer runs in this folder already and cannot be reached\n");
            return;
        }
        std::this_thread::sleep_for(kRetry);
    }
    if (lock_ < 0) {
        path_.clear();  // no lock to be had: on its own
    }
}

FolderTimerLock::~FolderTimerLock() {
    if (lock_ < 0) {
        return;
    }
    asked_.reset();
    if (server_ >= 0) {
        ::close(server_);
        ::unlink(socketAddress(path_)->sun_path);
    }
    ::unlink(lockFile(path_).c_str());
    ::close(lock_);
}

void FolderTimerLock::whenAsked(std::function<void()> show) {
    if (lock_ < 0) {
        return;
    }
    show_ = std::move(show);
    const sockaddr_un address = *socketAddress(path_);
    // A timer that was killed left its socket file behind.
    ::unlink(address.sun_path);
    server_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server_ < 0) {
        return;
    }
    if (::bind(server_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(server_, SOMAXCONN) != 0) {
        ::close(server_);
        server_ = -1;
        return;
    }
    asked_ = std::make_unique<QSocketNotifier>(server_, QSocketNotifier::Read);
    QObject::connect(asked_.get(), &QSocketNotifier::activated, [this] { answer(); });
}

void FolderTimerLock::answer() {
    for (int asking; (asking = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        show_();
        // The asking start waits for this byte. One that gave up meanwhile misses nothing,
        // and its closed end must not raise SIGPIPE here.
        [[maybe_unused]] const ssize_t sent = ::send(asking, &kShown, 1, MSG_NOSIGNAL);
        ::close(asking);
    }
}

}  // namespace zorabo
