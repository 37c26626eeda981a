// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "child_process.h"

namespace zorabo::support {

// A client of an X display that hears the startup-notification messages sent to its root
// window, as a launcher does, and tells the server's time, as a launcher puts it into the
// startup id of what it starts.
class StartupMessages {
  public:
    explicit StartupMessages(const std::string& display);  // throws std::runtime_error
    ~StartupMessages();
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

    // The X server's time now.
    [[nodiscard]] std::uint32_t serverTime();
    // Waits up to `bound` for a whole message and gives it; nullopt when none came.
    [[nodiscard]] std::optional<std::string> next(milliseconds bound);

  private:
    // Takes the events that come until `done` holds or `bound` has passed; whether it holds.
    bool takeEventsUntil(const std::function<bool()>& done, milliseconds bound);
    void take(const xcb_generic_event_t& event);

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;  // a window of its own, for the time
    xcb_atom_t begin_ = 0;
    xcb_atom_t more_ = 0;
    std::map<xcb_window_t, std::string> coming_;  // the pieces so far, by the sender's window
    std::deque<std::string> messages_;            // whole, not yet given
    std::optional<std::uint32_t> time_;           // the time a property change of its own told
};

}  // namespace zorabo::support
