// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

// Picks the window system before the application exists: X11 wherever an X display is
// reachable (on a Wayland desktop through XWayland, where a window can be placed and
// located), Wayland only where there is no X display. A platform the user chose stays.
// Returns false where there is no desktop session at all (no DISPLAY, no WAYLAND_DISPLAY,
// no platform chosen), having said so in one line on standard error.
[[nodiscard]] bool choosePlatform();

// What the window system connection needs to know before the QApplication exists: the
// window is drawn through the X connection itself, not through shared memory, so that a
// repaint needs no round trip to the X server (with shared memory each one waits for the
// server to have read the previous image). The form's repaints are a few small boxes.
// Whatever the user set in the environment stays.
void prepareEnvironment();

}  // namespace zorabo
