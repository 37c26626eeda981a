// SPDX-License-Identifier: GPL-3.0-or-later
#include "wayland_session.h"

#include <filesystem>
#include <stdexcept>

namespace zorabo::support {

// Only weston is run, and it must exit with 0; the lister and the Qt plugin are merely looked up
// on disk.
bool WaylandSession::available() {
    return runToEnd({"weston", "--version"}, environmentWith({})).exitCode == 0 &&
           std::filesystem::exists(ZORABO_WAYLAND_INFO) &&
           std::filesystem::exists(std::filesystem::path(ZORABO_QT_PLUGINS) / "platforms" /
                                   "libqwayland-generic.so");
}

WaylandSession::WaylandSession() {
    socket_ = (folder_ / "wayland-zorabo").string();
    // The --socket name must stay the last part of socket_: weston makes its socket in
    // XDG_RUNTIME_DIR, which is folder_ here.
    compositor_ = std::make_unique<ChildProcess>(
        Spawn{.args = {"weston", "--backend=headless-backend.so", "--no-config",
                       "--socket=wayland-zorabo", "--idle-time=0"},
              .environment = environmentWith(
                  {"XDG_RUNTIME_DIR=" + folder_.path().string(), "DISPLAY", "WAYLAND_DISPLAY"}),
              .errorFile = (folder_ / "weston.log").string()});
    const bool up = eventually(
        [this] {
            // A socket file alone proves little, so a real client must also connect and exit with
            // 0.
            return std::filesystem::exists(socket_) &&
                   runToEnd({ZORABO_WAYLAND_INFO}, environmentWith({"WAYLAND_DISPLAY=" + socket_}))
                           .exitCode == 0;
        },
        milliseconds(20000));
    if (!up) {
        // The members already built are destroyed on the throw, compositor_ before folder_.
        throw std::runtime_error("the Wayland compositor did not come up");
    }
}

}  // namespace zorabo::support
