// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

// Picks the window system before the application exists, having tried each display
// itself: X11 wherever an X display answers (on a Wayland desktop through XWayland, where a
// window can be placed and located), Wayland only where no X display does. A platform the
// user chose stays. Returns false where no display that could show the window answers (none
// set, an X server that is not there, a Wayland socket that leads nowhere), having said so
// in one line on standard error naming each display tried: Qt would abort there.
[[nodiscard]] bool choosePlatform();

// What the window system connection needs to know before the QApplication exists: the
// window is drawn through the X connection itself, not through shared memory, so that a
// repaint needs no round trip to the X server (with shared memory each one waits for the
// server to have read the previous image). The form's repaints are a few small boxes.
// Whatever the user set in the environment stays.
void prepareEnvironment();

}  // namespace zorabo
