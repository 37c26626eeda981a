// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace zorabo {

// What became of a request to bring a window to the front.
enum class Raised {
    Active,     // it is the active window, on the workspace the reader is on
    Attention,  // the window manager kept it where it was; it is flagged for attention
    Kept,       // the compositor kept it where it was; Wayland tells no more (KWin flags it
                // for attention only where it refused a token that came with the request)
    Hidden,     // the window is not on the screen (yet), nothing was done
};

// Brings a top-level window to the front with the keyboard focus, as a click on it in the
// desktop's task list does: out of its minimised state and activated on the current
// workspace, as far as the window manager lets it. `activationToken` is what the launcher
// or the notification service gave for the request: on X11 a startup id, whose startup
// notification ends here and whose time goes with the request; on Wayland an
// xdg-activation token. Where the window does not become active in a moment, it is
// flagged for attention on X11; Qt's Wayland platform has no such flag (an alert does
// nothing there), so on Wayland it is only kept where it is. `done` learns which came of it, after
// the window manager's answer; it is not called when the window is gone before that.
void bringToFront(QWidget& window, const QString& activationToken = {},
                  std::function<void(Raised)> done = {});

}  // namespace zorabo
