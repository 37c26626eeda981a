// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/session_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/runtime_folder.h"
#include "platform/descriptor.h"

namespace zorabo {

namespace {
// A bus that answers does so in a few milliseconds.
constexpr auto kAnswer = std::chrono::milliseconds(1500);
constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// Where a bus is not: connecting fails at once.
constexpr const char* kNoBus = "unix:path=/dev/null/no-bus";

// A bus address's value with its %XX escapes undone.
std::string unescaped(std::string_view value) {
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() &&
            std::isxdigit(static_cast<unsigned char>(value[i + 1])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(value[i + 2])) != 0) {
            plain += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

// The socket of the first local address in the bus's address list; none where the first
// address is of another kind.
std::optional<sockaddr_un> busSocket(std::string_view addresses) {
    const std::string_view first = addresses.substr(0, addresses.find(';'));
    if (!first.starts_with("unix:")) {
        return std::nullopt;
    }
    for (std::string_view keys = first.substr(5); !keys.empty();) {
        const std::string_view key = keys.substr(0, keys.find(','));
        keys.remove_prefix(std::min(keys.size(), key.size() + 1));
        if (key.starts_with("path=")) {
            return localSocketAddress(unescaped(key.substr(5)));
        }
        if (key.starts_with("abstract=")) {
            // The abstract name is the path's bytes after a leading zero byte.
            std::string name = unescaped(key.substr(9));
            name.insert(name.begin(), ' ');
            std::optional<sockaddr_un> address = localSocketAddress(name);
            if (address) {
                address->sun_path[0] = '\0';
            }
            return address;
        }
    }
    return std::nullopt;
}

// Waits for the socket to be ready for `events` until the deadline.
bool ready(int socket, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd waited{socket, events, 0};
        const int got = ::poll(&waited, 1, static_cast<int>(left.count()));
        if (got > 0) {
            return true;
        }
        if (got == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Whether the bus at the address is there and does not answer the first words of a
// connection in time.
bool stalled(const sockaddr_un& address, socklen_t size) {
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kAnswer;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        // A full queue of a bus that takes no connections is one that does not answer.
        return errno == EAGAIN && !ready(socket.get(), POLLOUT, deadline);
    }
    // The start of the bus's own handshake: a zero byte, then the request to be known by
    // the user the socket tells.
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL ";
    for (const char digit : std::to_string(::geteuid())) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(digit));
        hello += hex;
    }
    hello += "\r\n";
    if (::send(socket.get(), hello.data(), hello.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(hello.size())) {
        return false;  // gone already: nothing will wait for it
    }
    return !ready(socket.get(), POLLIN, deadline);
}

}  // namespace

void avoidAStalledSessionBus() {
    const char* variable = std::getenv(kAddressVariable);
    std::optional<sockaddr_un> address;
    if (variable != nullptr && *variable != '\0') {
        address = busSocket(variable);
    } else if (const std::optional<std::string> runtime = runtimeFolder()) {
        address = localSocketAddress(*runtime + "/bus");  // where a bus is looked for then
    }
    if (!address) {
        return;
    }
    const socklen_t size = address->sun_path[0] == '\0'
                               ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                                        std::strlen(address->sun_path + 1))
                               : static_cast<socklen_t>(sizeof *address);
    if (stalled(*address, size)) {
        std::fputs(
            "zorabo: the session bus does not answer; the timer runs without the desktop's "
            "notifications and sleep inhibit\n",
            stderr);
        ::setenv(kAddressVariable, kNoBus, 1);
    }
}

}  // namespace zorabo
