// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/x11_activation.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zorabo {

namespace {
// A startup-notification message goes in pieces of 20 bytes, the first under its own type.
constexpr std::size_t kPiece = 20;
// _NET_ACTIVE_WINDOW's source indication of a pager or task list: a user's own request.
constexpr std::uint32_t kFromTheUser = 2;
// _NET_WM_DESKTOP of a window shown on every workspace.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// xcb's replies are the caller's to free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The first 32-bit value of a window's property, if it has one.
std::optional<std::uint32_t> property(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t name) {
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_ANY, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

// A window manager's client message about `window`, sent to the root as EWMH has it.
void askWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                      xcb_atom_t type, std::uint32_t first, std::uint32_t second) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
}

// Sends the message to the root window, from a window of the sender's own.
void sendStartupMessage(xcb_connection_t* connection, xcb_window_t root, xcb_window_t from,
                        const std::string& message) {
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // The message's closing NUL goes with it.
    const std::size_t length = message.size() + 1;
    for (std::size_t sent = 0; sent < length; sent += kPiece) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = from;
        event.type = sent == 0 ? begin : more;
        std::memcpy(event.data.data8, message.c_str() + sent, std::min(kPiece, length - sent));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}
}  // namespace

std::optional<std::uint32_t> startupTime(std::string_view startupId) {
    const auto at = startupId.rfind("_TIME");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = startupId.substr(at + 5);
    std::uint32_t time = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return time;
}

std::string startupRemoveMessage(std::string_view startupId) {
    const bool quoted = startupId.empty() || startupId.find_first_of(" \"\\") != std::string::npos;
    std::string value;
    for (const char c : startupId) {
        if (c == '"' || c == '\\') {
            value += '\\';
        }
        value += c;
    }
    return "remove: ID=" + (quoted ? '"' + value + '"' : value);
}

void endStartup(std::string_view startupId) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) == 0) {
        xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (; screenNumber > 0 && screen.rem > 1; --screenNumber) {
            xcb_screen_next(&screen);
        }
        const xcb_window_t root = screen.data->root;
        const xcb_window_t from = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, from, root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        sendStartupMessage(connection, root, from, startupRemoveMessage(startupId));
        xcb_destroy_window(connection, from);
        // A server that a window manager has grabbed may drop what a client that has gone
        // sent: the connection stays until the server has answered.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

void requestActivation(xcb_connection_t* connection, xcb_window_t window, std::uint32_t time) {
    const xcb_window_t root = rootOf(connection, window);
    // Some window managers (openbox) activate a window on another workspace only by going
    // there; the reader is to find it on the workspace they are on.
    const xcb_atom_t onDesktop = atom(connection, "_NET_WM_DESKTOP");
    const std::optional<std::uint32_t> shown =
        property(connection, root, atom(connection, "_NET_CURRENT_DESKTOP"));
    const std::optional<std::uint32_t> desktop = property(connection, window, onDesktop);
    if (shown && desktop && *desktop != *shown && *desktop != kAllDesktops) {
        askWindowManager(connection, root, window, onDesktop, *shown, kFromTheUser);
    }
    askWindowManager(connection, root, window, atom(connection, "_NET_ACTIVE_WINDOW"), kFromTheUser,
                     time);
    xcb_flush(connection);
}

bool isActive(xcb_connection_t* connection, xcb_window_t window) {
    return property(connection, rootOf(connection, window),
                    atom(connection, "_NET_ACTIVE_WINDOW")) == window;
}

}  // namespace zorabo
