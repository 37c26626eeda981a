// SPDX-License-Identifier: GPL-3.0-or-later
#include "wayland_session.h"

#include <filesystem>
#include <stdexcept>

namespace zorabo::support {

namespace {
// Where Debian installs KWin's Wayland compositor. It carries a file capability, and a
// program with one runs here only as a copy without it.
constexpr const char* kKWin = "/usr/bin/kwin_wayland";
}  // namespace

// KWin is looked for as a file, because the constructor copies it from that fixed path. Weston is
// started by its bare name there, so here it has to run and exit with 0.
bool WaylandSession::available(Compositor compositor) {
    const bool installed =
        compositor == Compositor::KWin
            ? std::filesystem::exists(kKWin)
            : runToEnd({"weston", "--version"}, environmentWith({})).exitCode == 0;
    return installed && std::filesystem::exists(ZORABO_WAYLAND_INFO) &&
           std::filesystem::exists(std::filesystem::path(ZORABO_QT_PLUGINS) / "platforms" /
                                   "libqwayland-generic.so");
}

WaylandSession::WaylandSession(Compositor compositor) {
    // The file name must match the --socket argument given to either compositor, which makes its
    // socket in XDG_RUNTIME_DIR, this folder. The full path lets a client with another
    // XDG_RUNTIME_DIR still reach it.
    socket_ = (folder_ / "wayland-zorabo").string();
    std::vector<std::string> environment = environmentWith(
        {"XDG_RUNTIME_DIR=" + folder_.path().string(), "DISPLAY", "WAYLAND_DISPLAY"});
    if (compositor == Compositor::KWin) {
        const std::filesystem::path copy = folder_ / "kwin_wayland";
        std::filesystem::copy_file(kKWin, copy);
        // Its settings and its bus are the test's, not the desktop's the tests run from.
        environment = changedEnvironment(
            environment, {"XDG_CONFIG_HOME=" + folder_.path().string(), "QT_QPA_PLATFORM"});
        // The bus starts after XDG_CONFIG_HOME is set, so it gets the test's folder too. Its
        // address exists only from here on and must be in the environment before KWin is spawned.
        bus_ = std::make_unique<SessionBus>(environment, (folder_ / "bus.log").string(),
                                            SessionBus::Activation::None);
        environment =
            changedEnvironment(environment, {"DBUS_SESSION_BUS_ADDRESS=" + bus_->address()});
        compositor_ = std::make_unique<ChildProcess>(Spawn{
            .args = {copy.string(), "--virtual", "--no-lockscreen", "--socket=wayland-zorabo"},
            .environment = environment,
            .errorFile = (folder_ / "kwin.log").string()});
    } else {
        compositor_ = std::make_unique<ChildProcess>(
            Spawn{.args = {"weston", "--backend=headless-backend.so", "--no-config",
                           "--socket=wayland-zorabo", "--idle-time=0"},
                  .environment = environment,
                  .errorFile = (folder_ / "weston.log").string()});
    }
    // The socket file can be there before the compositor answers, so a client must also connect
    // and exit with 0. Testing for the file first saves starting that client in vain.
    const bool up = eventually(
        [this] {
            return std::filesystem::exists(socket_) &&
                   runToEnd({ZORABO_WAYLAND_INFO}, environmentWith({"WAYLAND_DISPLAY=" + socket_}))
                           .exitCode == 0;
        },
        milliseconds(20000));
    // On a throw the destructor does not run, but the members do go, in reverse order: compositor,
    // bus, then folder.
    if (!up) {
        throw std::runtime_error("the Wayland compositor did not come up");
    }
}

}  // namespace zorabo::support
