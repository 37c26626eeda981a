// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "child_process.h"
#include "scratch_folder.h"

namespace zorabo::support {

// A headless Wayland compositor (weston) of the test's own: no screen, no seat.
class WaylandSession {
  public:
    WaylandSession();  // throws std::runtime_error when it does not come up

    // Whether the compositor, a lister of its globals and Qt's Wayland platform are installed.
    [[nodiscard]] static bool available();
    // WAYLAND_DISPLAY for a client: the compositor's socket, by its full path.
    [[nodiscard]] std::string display() const { return socket_; }

  private:
    ScratchFolder folder_{"zorabo-wl"};  // outlives the compositor that runs in it
    std::string socket_;
    std::unique_ptr<ChildProcess> compositor_;
};

}  // namespace zorabo::support
