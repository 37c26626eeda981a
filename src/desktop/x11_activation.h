// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorabo {

// What a program says to an X11 window manager and launcher to come forward: the
// activation request a task list sends (EWMH _NET_ACTIVE_WINDOW) and the end of a
// launcher's startup notification (the startup-notification protocol's "remove").

// The X server time a launcher put into its startup id ("..._TIME<time>"), if any.
[[nodiscard]] std::optional<std::uint32_t> startupTime(std::string_view startupId);

// The startup-notification message that ends the launch of `startupId`.
[[nodiscard]] std::string startupRemoveMessage(std::string_view startupId);

// Ends the launch of `startupId` on the X display named in the environment, through a
// connection of its own; nothing where there is none.
void endStartup(std::string_view startupId);

// Asks the window manager to bring `window` to the workspace shown, where it is on another,
// and to activate it there, as a click in the task list does (source indication 2: a
// user's action), with the time of that action; XCB_CURRENT_TIME where it is not known.
void requestActivation(xcb_connection_t* connection, xcb_window_t window, std::uint32_t time);

// Whether the window manager has made `window` the active one.
[[nodiscard]] bool isActive(xcb_connection_t* connection, xcb_window_t window);

}  // namespace zorabo
