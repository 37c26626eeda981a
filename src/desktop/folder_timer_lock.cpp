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
#include "platform/file_owner.h"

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
// A later start says what it asks at once: requests are taken a few at a time, and one
// that has not come whole within a moment is dropped.
constexpr std::size_t kAskingAtOnce = 4;
constexpr auto kRequestTime = std::chrono::seconds(2);
constexpr auto kSweep = std::chrono::milliseconds(250);
// How long no request is taken once the process has run out of descriptors.
constexpr auto kFullPause = std::chrono::seconds(1);
// The file whose lock is the folder's: hidden, empty, the user's alone.
constexpr const char* kLockName = ".zorabo.lock";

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
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) {
        return std::nullopt;
    }
    // A timer whose queue of connections is full is not waited for here.
    const timeval waitToConnect{.tv_sec = 1, .tv_usec = 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &waitToConnect, sizeof waitToConnect);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return std::nullopt;
    }
    const std::string asked = request();
    pollfd answered{socket.get(), POLLIN, 0};
    char byte = 0;
    return ::send(socket.get(), asked.data(), asked.size(), MSG_NOSIGNAL) ==
                       static_cast<ssize_t>(asked.size()) &&
                   ::poll(&answered, 1,
                          static_cast<int>(std::chrono::milliseconds(kAnswer).count())) == 1 &&
                   ::read(socket.get(), &byte, 1) == 1
               ? byte
               : '\0';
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

// The one line of a start that does not take a lock file of someone else's.
void sayNotTrusted(uid_t owner) {
    std::fprintf(stderr,
                 "zorabo: the lock file %s in this folder belongs to %s, not to you; the timer "
                 "does not start here\n",
                 kLockName, userName(owner).c_str());
}

// A connection open to a later start, counted while it lives: while its request comes,
// and then until its answer is sent.
struct Connection {
    Connection(int fd, std::shared_ptr<int> count) : socket(fd), open(std::move(count)) { ++*open; }
    ~Connection() { --*open; }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Descriptor socket;
    std::shared_ptr<int> open;
};

// The user on the other end of a local connection; nullopt where it cannot be told.
std::optional<uid_t> peer(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return std::nullopt;
    }
    return credentials.uid;
}
}  // namespace

// A later start's request, as it comes in.
struct FolderTimerLock::Asking {
    std::shared_ptr<Connection> connection;
    std::string request;
    std::unique_ptr<QSocketNotifier> readable;
    std::chrono::steady_clock::time_point until;
};

bool FolderTimerLock::openLock() {
    struct stat found {};
    if (::fstatat(folder_.get(), kLockName, &found, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISREG(found.st_mode) || found.st_uid != ::geteuid())) {
        sayNotTrusted(found.st_uid);
        return false;
    }
    constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    lock_.reset(::openat(folder_.get(), kLockName, O_RDWR | O_CREAT | kFlags, 0600));
    if (!lock_.valid()) {
        lock_.reset(::openat(folder_.get(), kLockName, O_RDONLY | kFlags));
    }
    if (!lock_.valid()) {
        if (errno == ELOOP) {  // a link put there meanwhile
            if (::fstatat(folder_.get(), kLockName, &found, AT_SYMLINK_NOFOLLOW) == 0) {
                sayNotTrusted(found.st_uid);
                return false;
            }
        }
        // A folder the user may not write to: the lock is on the folder itself.
        lock_.reset(::fcntl(folder_.get(), F_DUPFD_CLOEXEC, 0));
        return true;
    }
    struct stat opened {};
    if (::fstat(lock_.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_uid != ::geteuid()) {
        sayNotTrusted(opened.st_uid);
        return false;
    }
    if ((opened.st_mode & 077) != 0) {
        ::fchmod(lock_.get(), 0600);  // the user's own file, opened to others
    }
    return true;
}

FolderTimerLock::FolderTimerLock() {
    folder_.reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folder {};
    if (!folder_.valid() || ::fstat(folder_.get(), &folder) != 0) {
        folder_.reset();  // no lock to be had: on its own
        return;
    }
    if (!openLock()) {
        refused_ = true;
        lock_.reset();
        return;
    }
    address_ = socketAddress(folder);
    const auto deadline = std::chrono::steady_clock::now() + kReach;
    bool handedOver = false;
    bool unanswered = false;
    for (;;) {
        if (::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0) {
            return;
        }
        if (errno != EWOULDBLOCK || !lock_.valid()) {
            lock_.reset();  // no lock to be had: on its own
            return;
        }
        if (!address_) {
            say("; without a runtime folder (XDG_RUNTIME_DIR) to reach it in, its window stays "
                "where it is");
            break;
        }
        // A timer that ends, or is killed, while it answers lets go of the lock a moment
        // later: the lock is tried again until the deadline.
        if (const std::optional<char> answer = askToShow(*address_)) {
            if (*answer != '\0') {
                handedOver = reportAnswer(*answer);
                break;
            }
            unanswered = true;
        }
        // Not listening yet, or ending and about to let go of the lock.
        if (std::chrono::steady_clock::now() >= deadline) {
            if (unanswered) {
                reportAnswer('\0');
            } else {
                say(" and cannot be reached");
            }
            break;
        }
        std::this_thread::sleep_for(kRetry);
    }
    heldElsewhere_ = true;
    lock_.reset();
    // The launch ends here where the first did not take it over.
    const char* startupId = std::getenv(std::string(kStartupId).c_str());
    if (!handedOver && startupId != nullptr && *startupId != '\0') {
        endStartup(startupId);
    }
}

FolderTimerLock::~FolderTimerLock() {
    asking_.clear();
    asked_.reset();
    if (server_.valid()) {
        server_.reset();
        ::unlink(address_->sun_path);
    }
}

void FolderTimerLock::whenAsked(std::function<void(const QString& token, Answer answer)> show) {
    if (!lock_.valid() || !address_) {
        return;
    }
    show_ = std::move(show);
    // A timer that was killed left its socket file behind.
    ::unlink(address_->sun_path);
    server_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!server_.valid()) {
        return;
    }
    if (::bind(server_.get(), reinterpret_cast<const sockaddr*>(&*address_), sizeof *address_) !=
            0 ||
        ::listen(server_.get(), static_cast<int>(kAskingAtOnce)) != 0) {
        server_.reset();
        return;
    }
    asked_ = std::make_unique<QSocketNotifier>(server_.get(), QSocketNotifier::Read);
    QObject::connect(asked_.get(), &QSocketNotifier::activated, [this] { accept(); });
    sweeper_.setInterval(kSweep);
    QObject::connect(&sweeper_, &QTimer::timeout, [this] { sweep(); });
}

void FolderTimerLock::accept() {
    while (static_cast<std::size_t>(*open_) < kAskingAtOnce) {
        const int fd = ::accept4(server_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            }
            if (errno == ECONNABORTED || errno == EINTR) {
                continue;  // one that gave up already
            }
            // Out of descriptors (or memory): the connection stays queued, and is taken once
            // they are free again.
            full_ = true;
            fullUntil_ = std::chrono::steady_clock::now() + kFullPause;
            break;
        }
        auto asking = std::make_unique<Asking>();
        asking->connection = std::make_shared<Connection>(fd, open_);
        if (peer(fd) != std::optional<uid_t>(::geteuid())) {
            continue;  // another user's: the connection closes here
        }
        asking->until = std::chrono::steady_clock::now() + kRequestTime;
        asking->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        Asking& added = *asking;
        QObject::connect(asking->readable.get(), &QSocketNotifier::activated,
                         [this, &added] { read(added); });
        asking_.push_back(std::move(asking));
        read(added);
    }
    // Enough at once: the rest waits in the queue until these are done.
    asked_->setEnabled(false);
    sweeper_.start();
}

void FolderTimerLock::sweep() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(asking_, [now](const auto& each) { return each->until <= now; });
    if (full_ && now < fullUntil_) {
        return;
    }
    full_ = false;
    if (static_cast<std::size_t>(*open_) < kAskingAtOnce) {
        asked_->setEnabled(true);
        if (asking_.empty()) {
            sweeper_.stop();
        }
    }
}

void FolderTimerLock::read(Asking& asking) {
    char bytes[512];
    ssize_t got = 0;
    while ((got = ::recv(asking.connection->socket.get(), bytes, sizeof bytes, 0)) > 0 &&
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
    std::shared_ptr<Connection> connection = std::move(asking.connection);
    const Answer answer = [connection](Raised raised) {
        const char byte = answerByte(raised);
        [[maybe_unused]] const ssize_t sent =
            ::send(connection->socket.get(), &byte, 1, MSG_NOSIGNAL);
    };
    // Its notifier may be inside its own signal here: it goes once that has returned.
    asking.readable->setEnabled(false);
    asking.readable.release()->deleteLater();
    std::erase_if(asking_, [&asking](const auto& each) { return each.get() == &asking; });
    show_(token, answer);
}

}  // namespace zorabo
