// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/folder_timer_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "desktop/runtime_folder.h"
#include "desktop/x11_activation.h"

namespace zorabo {

namespace {
// How long a later start tries to reach the first: the first listens a moment after it
// took the lock, and one that is ending lets go of it soon.
constexpr auto kReach = std::chrono::seconds(5);
constexpr auto kRetry = std::chrono::milliseconds(20);
// How long it waits for the first's answer, which comes once the window manager has
// made the window active, or has not in a moment.
constexpr auto kAnswer = std::chrono::seconds(10);
// What a later start says: the launcher's tokens, one "NAME=value" line each, then an
// empty line. Longer requests are cut off here.
constexpr std::string_view kStartupId = "DESKTOP_STARTUP_ID";
constexpr std::string_view kActivationToken = "XDG_ACTIVATION_TOKEN";
constexpr std::size_t kRequestLimit = 4096;

constexpr char answerByte(Raised raised) {
    switch (raised) {
        case Raised::Active:
            return '+';
        case Raised::Attention:
            return '!';
        case Raised::Kept:
            return '=';
        case Raised::Hidden:
            break;
    }
    return '-';
}

// The socket's address for the folder; nullopt without a runtime folder or where its path
// is too long for one.
std::optional<sockaddr_un> socketAddress(const struct stat& folder) {
    const std::optional<std::string> runtime = runtimeFolder();
    if (!runtime) {
        return std::nullopt;
    }
    char name[64];
    std::snprintf(name, sizeof name, "/zorabo-%llx-%llx.socket",
                  static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    return localSocketAddress(*runtime + name);
}

// The launcher's tokens of this start, as a later start hands them on.
std::string request() {
    std::string lines;
    for (const std::string_view name : {kStartupId, kActivationToken}) {
        const char* value = std::getenv(std::string(name).c_str());
        if (value != nullptr && *value != '\0' && std::strchr(value, '\n') == nullptr) {
            lines.append(name).append("=").append(value).append("\n");
        }
    }
    return lines + "\n";
}

// The value of the request's line for `name`; empty where it has none.
QString tokenIn(std::string_view request, std::string_view name) {
    for (std::size_t at = 0; at < request.size();) {
        const std::size_t end = std::min(request.find('\n', at), request.size());
        const std::string_view line = request.substr(at, end - at);
        if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=') {
            const std::string_view value = line.substr(name.size() + 1);
            return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
        }
        at = end + 1;
    }
    return {};
}

// Asks the timer listening at the address to bring its window forward: nullopt when none
// listens, else its answer ('\0' when none came in time).
std::optional<char> askToShow(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<char> answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string asked = request();
        pollfd answered{fd, POLLIN, 0};
        char byte = 0;
        answer =
            ::send(fd, asked.data(), asked.size(), MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(asked.size()) &&
                    ::poll(&answered, 1,
                           static_cast<int>(std::chrono::milliseconds(kAnswer).count())) == 1 &&
                    ::read(fd, &byte, 1) == 1
                ? byte
                : '\0';
    }
    ::close(fd);
    return answer;
}

void say(const char* what) {
    std::fprintf(stderr, "zorabo: a timer runs in this folder already%s\n", what);
}

// What a later start says of the first's answer; whether the first took the tokens.
bool reportAnswer(char answer) {
    switch (answer) {
        case answerByte(Raised::Active):
            say("; its window is brought to the front");
            return true;
        case answerByte(Raised::Attention):
            say("; the window manager kept its window where it is, flagged for attention");
            return true;
        case answerByte(Raised::Kept):
            say("; the compositor kept its window where it is");
            return true;
        case answerByte(Raised::Hidden):
            say("; its window is not on the screen yet");
            return true;
        default:
            say(" and did not answer");
            return false;
    }
}

// A descriptor closed with the last of its owners.
struct Descriptor {
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor() { ::close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
};
}  // namespace

// A later start's request, as it comes in.
struct FolderTimerLock::Asking {
    std::shared_ptr<Descriptor> connection;
    std::string request;
    std::unique_ptr<QSocketNotifier> readable;
};

FolderTimerLock::FolderTimerLock() {
    folder_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat folder {};
    if (folder_ < 0 || ::fstat(folder_, &folder) != 0) {
        if (folder_ >= 0) {
            ::close(folder_);
        }
        folder_ = -1;  // no lock to be had: on its own
        return;
    }
    address_ = socketAddress(folder);
    const auto deadline = std::chrono::steady_clock::now() + kReach;
    bool handedOver = false;
    for (;;) {
        if (::flock(folder_, LOCK_EX | LOCK_NB) == 0) {
            return;
        }
        if (errno != EWOULDBLOCK) {
            ::close(folder_);  // no lock to be had: on its own
            folder_ = -1;
            return;
        }
        if (!address_) {
            say("; without a runtime folder (XDG_RUNTIME_DIR) to reach it in, its window stays "
                "where it is");
            break;
        }
        if (const std::optional<char> answer = askToShow(*address_)) {
            handedOver = reportAnswer(*answer);
            break;
        }
        // Not listening yet, or ending and about to let go of the lock.
        if (std::chrono::steady_clock::now() >= deadline) {
            say(" and cannot be reached");
            break;
        }
        std::this_thread::sleep_for(kRetry);
    }
    heldElsewhere_ = true;
    ::close(folder_);
    folder_ = -1;
    // The launch ends here where the first did not take it over.
    const char* startupId = std::getenv(std::string(kStartupId).c_str());
    if (!handedOver && startupId != nullptr && *startupId != '\0') {
        endStartup(startupId);
    }
}

FolderTimerLock::~FolderTimerLock() {
    asking_.clear();
    asked_.reset();
    if (server_ >= 0) {
        ::close(server_);
        ::unlink(address_->sun_path);
    }
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

void FolderTimerLock::whenAsked(std::function<void(const QString& token, Answer answer)> show) {
    if (folder_ < 0 || !address_) {
        return;
    }
    show_ = std::move(show);
    // A timer that was killed left its socket file behind.
    ::unlink(address_->sun_path);
    server_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server_ < 0) {
        return;
    }
    if (::bind(server_, reinterpret_cast<const sockaddr*>(&*address_), sizeof *address_) != 0 ||
        ::listen(server_, SOMAXCONN) != 0) {
        ::close(server_);
        server_ = -1;
        return;
    }
    asked_ = std::make_unique<QSocketNotifier>(server_, QSocketNotifier::Read);
    QObject::connect(asked_.get(), &QSocketNotifier::activated, [this] { accept(); });
}

void FolderTimerLock::accept() {
    for (int fd; (fd = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
        auto asking = std::make_unique<Asking>();
        asking->connection = std::make_shared<Descriptor>(fd);
        asking->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        Asking& added = *asking;
        QObject::connect(asking->readable.get(), &QSocketNotifier::activated,
                         [this, &added] { read(added); });
        asking_.push_back(std::move(asking));
        read(added);
    }
}

void FolderTimerLock::read(Asking& asking) {
    char bytes[512];
    ssize_t got = 0;
    while ((got = ::recv(asking.connection->fd, bytes, sizeof bytes, 0)) > 0 &&
           asking.request.size() < kRequestLimit) {
        asking.request.append(bytes, static_cast<std::size_t>(got));
    }
    const bool whole = asking.request.starts_with("\n") ||
                       asking.request.find("\n\n") != std::string::npos || got == 0 ||
                       asking.request.size() >= kRequestLimit;
    if (!whole && got < 0 && errno == EAGAIN) {
        return;  // the rest is on its way
    }
    const QString token =
        tokenIn(asking.request, QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
                                    ? kActivationToken
                                    : kStartupId);
    // The asking start waits for the byte. One that gave up meanwhile misses nothing, and
    // its closed end must not raise SIGPIPE here.
    std::shared_ptr<Descriptor> connection = std::move(asking.connection);
    const Answer answer = [connection](Raised raised) {
        const char byte = answerByte(raised);
        [[maybe_unused]] const ssize_t sent = ::send(connection->fd, &byte, 1, MSG_NOSIGNAL);
    };
    // Its notifier may be inside its own signal here: it goes once that has returned.
    asking.readable->setEnabled(false);
    asking.readable.release()->deleteLater();
    std::erase_if(asking_, [&asking](const auto& each) { return each.get() == &asking; });
    show_(token, answer);
}

}  // namespace zorabo
