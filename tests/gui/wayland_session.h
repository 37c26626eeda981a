// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "child_process.h"
#include "scratch_folder.h"
#include "x_session.h"

namespace zorabo::support {

// A headless Wayland compositor of the test's own. Weston has no screen and no seat, so it
// gives no window the focus; KWin (on a virtual screen, with a session bus of its own) gives
// a new window the focus and turns down a raise that comes without an activation token.
class WaylandSession {
  public:
    enum class Compositor { Weston, KWin };

    // Throws std::runtime_error when it does not come up.
    explicit WaylandSession(Compositor compositor = Compositor::Weston);

    // Whether the compositor, a lister of its globals and Qt's Wayland platform are installed.
    [[nodiscard]] static bool available(Compositor compositor = Compositor::Weston);
    // WAYLAND_DISPLAY for a client: the compositor's socket, by its full path.
    [[nodiscard]] std::string display() const { return socket_; }

  private:
    ScratchFolder folder_{"zorabo-wl"};  // outlives the compositor that runs in it
    std::string socket_;
    std::unique_ptr<SessionBus> bus_;  // KWin's
    std::unique_ptr<ChildProcess> compositor_;
};

}  // namespace zorabo::support
