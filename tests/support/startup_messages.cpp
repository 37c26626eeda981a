// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup_messages.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zorabo::support {

namespace {
// Listens on an X display as a client and puts startup-notification messages together from pieces
// of at most 20 bytes. serverTime() and next() both wait in takeEventsUntil(), which hands each
// event to take(); that stores a time in time_, or gathers text by sender window in coming_ until
// it is whole and goes to messages_. A message that arrives while serverTime() waits is thus kept
// for a later next(). The atoms looked up here tell a first piece from later ones.
xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}
}  // namespace

StartupMessages::StartupMessages(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
    // xcb_connect never returns null, and even a failed connection has to be freed. The destructor
    // does not run when the constructor throws, so it is done here.
    if (xcb_connection_has_error(connection_) != 0) {
        xcb_disconnect(connection_);
        throw std::runtime_error("no connection to " + display);
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Senders address these messages to the root window with the property-change mask, so
    // selecting that mask is what gets them delivered here.
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &rootEvents);
    window_ = xcb_generate_id(connection_);
    const std::uint32_t ownEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &ownEvents);
    begin_ = atom(connection_, "_NET_STARTUP_INFO_BEGIN");
    more_ = atom(connection_, "_NET_STARTUP_INFO");
}

StartupMessages::~StartupMessages() {
    xcb_disconnect(connection_);
}

std::uint32_t StartupMessages::serverTime() {
    // A property change of its own comes back with the server's time.
    time_.reset();
    // Appending no bytes leaves the property's content alone but still raises the notification
    // that carries the time.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    // Requests wait in xcb's buffer; unflushed, this one might not reach the server before the
    // wait runs out.
    xcb_flush(connection_);
    if (!takeEventsUntil([this] { return time_.has_value(); }, milliseconds(10000))) {
        throw std::runtime_error("the X server told no time");
    }
    return *time_;
}

std::optional<std::string> StartupMessages::next(milliseconds bound) {
    if (!takeEventsUntil([this] { return !messages_.empty(); }, bound)) {
        return std::nullopt;
    }
    std::string message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

bool StartupMessages::takeEventsUntil(const std::function<bool()>& done, milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // xcb may already have read events into its own queue, where poll() on the descriptor
        // cannot see them, so the queue is emptied before waiting.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            take(*event);
            std::free(event);
        }
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
        // Testing the time left also keeps a negative value from poll(), which would wait without
        // end. With a bound of zero, events already there are still taken.
        if (done() || left.count() <= 0 ||
            ::poll(&readable, 1, static_cast<int>(left.count())) != 1) {
            return done();
        }
    }
}

void StartupMessages::take(const xcb_generic_event_t& event) {
    // The top bit marks events sent by another client and is no part of the type.
    const auto type = event.response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (changed.window == window_) {
            time_ = changed.time;
        }
        return;
    }
    if (type != XCB_CLIENT_MESSAGE) {
        return;
    }
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if (message.format != 8 || (message.type != begin_ && message.type != more_)) {
        return;
    }
    // A new beginning from the same window drops whatever was unfinished.
    if (message.type == begin_) {
        coming_[message.window].clear();
    } else if (!coming_.contains(message.window)) {
        return;  // the rest of a message whose beginning it missed
    }
    const char* piece = reinterpret_cast<const char*>(message.data.data8);
    // A piece with a zero byte in it is the last. 45 characters come as 20, 20 and 5; 40 need a
    // third piece of length 0 to end them.
    const std::size_t length = strnlen(piece, 20);
    coming_[message.window].append(piece, length);
    if (length == 20) {
        return;
    }
    messages_.push_back(std::move(coming_[message.window]));
    // Once erased, a stray later piece from this window is ignored until a new beginning.
    coming_.erase(message.window);
}

}  // namespace zorabo::support
