// SPDX-License-Identifier: GPL-3.0-or-later
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zorabo::support {

namespace {
// How a window manager is started, and how it shows that it manages the screen.
// xfwm4 reads its settings over the session bus.
struct WindowManager {
    std::string name;
    std::vector<std::string> command;
    bool sessionBus = false;
};

const std::vector<WindowManager>& windowManagers() {
    static const std::vector<WindowManager> known = {
        {"openbox", {"openbox", "--sm-disable"}},
        {"xfwm4", {"xfwm4", "--compositor=off", "--sm-client-disable"}, true},
    };
    return known;
}

const WindowManager& windowManagerNamed(const std::string& name) {
    const auto& known = windowManagers();
    const auto found = std::find_if(known.begin(), known.end(),
                                    [&](const WindowManager& wm) { return wm.name == name; });
    if (found == known.end()) {
        throw std::runtime_error("no window manager " + name);
    }
    return *found;
}

// Reads the line that a server writes to `fd` once it is ready to take clients.
std::string readReadyLine(int fd, milliseconds bound, const std::string& server) {
    std::string line;
    pollfd ready{fd, POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, static_cast<int>(bound.count())) > 0 && read(fd, &c, 1) == 1) {
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    throw std::runtime_error(server + " did not come up");
}

}  // namespace

bool XSession::available(const std::string& windowManager) {
    const WindowManager& wm = windowManagerNamed(windowManager);
    return onPath(wm.command.front()) && (!wm.sessionBus || onPath("dbus-daemon"));
}

XSession::XSession(const std::string& windowManager) {
    startServer();
    // The first key a test sends switches the server's keyboard over to the test input
    // device, and a window manager reloads all its key bindings on that change: a key that
    // comes while it grabs them again goes to the window instead (an Alt+F4 is lost). So
    // one key goes first, before the window manager starts.
    if (tool({"xdotool", "keydown", "shift", "keyup", "shift"}).exitCode != 0) {
        throw std::runtime_error("no key reaches the X server");
    }
    startWindowManager(windowManager);
}

void XSession::startServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("no pipe");
    }
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    // Without -noreset the server would start afresh whenever its last client leaves.
    server_ = std::make_unique<ChildProcess>(
        Spawn{.args = {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                       "1280x1024x24", "-nolisten", "tcp", "-noreset"},
              .errorFile = runtimeFolder_ + "/xvfb.log"});
    close(pipeFds[1]);
    try {
        const std::string number = readReadyLine(pipeFds[0], milliseconds(20000), "the X server");
        display_ = ":" + number;
    } catch (...) {
        close(pipeFds[0]);
        throw;
    }
    close(pipeFds[0]);
}

void XSession::startWindowManager(const std::string& name) {
    const WindowManager& wm = windowManagerNamed(name);
    std::vector<std::string> managerEnvironment = environment();
    if (wm.sessionBus) {
        // The settings the bus's settings service (xfconfd) starts with, of the session's
        // own: xfwm4 as a careful desktop has it, keeping windows from stealing the focus.
        const std::filesystem::path settings =
            std::filesystem::path(runtimeFolder_) / "config/xfce4/xfconf/xfce-perchannel-xml";
        std::filesystem::create_directories(settings);
        std::ofstream(settings / "xfwm4.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<channel name=\"xfwm4\" version=\"1.0\">\n"
               "  <property name=\"general\" type=\"empty\">\n"
               "    <property name=\"prevent_focus_stealing\" type=\"bool\" value=\"true\"/>\n"
               "    <property name=\"workspace_count\" type=\"int\" value=\"4\"/>\n"
               "  </property>\n"
               "</channel>\n";
        bus_ = std::make_unique<SessionBus>(
            environmentWith({"XDG_RUNTIME_DIR=" + runtimeFolder_,
                             "XDG_CONFIG_HOME=" + runtimeFolder_ + "/config"}),
            runtimeFolder_ + "/bus.log");
        // No accessibility bus either: it would outlive the session.
        managerEnvironment = environmentWith(
            {"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + runtimeFolder_,
             "DBUS_SESSION_BUS_ADDRESS=" + bus_->address(), "NO_AT_BRIDGE=1", "WAYLAND_DISPLAY"});
    }
    windowManager_ =
        std::make_unique<ChildProcess>(Spawn{.args = wm.command,
                                             .environment = managerEnvironment,
                                             .errorFile = runtimeFolder_ + "/" + name + ".log"});
    // A window manager names its check window on the root once it manages the screen.
    const bool managing = eventually(
        [this] {
            return tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).text.find("window id") !=
                   std::string::npos;
        },
        milliseconds(20000));
    if (!managing) {
        throw std::runtime_error("the window manager " + name + " did not come up");
    }
}

SessionBus::SessionBus(const std::vector<std::string>& environment, const std::string& errorFile,
                       Activation activation) {
    std::string config = "--session";
    if (activation == Activation::None) {
        // The machine's session bus configuration without its service folders.
        configFolder_ = std::make_unique<ScratchFolder>("zorabo-bus");
        config = "--config-file=" + (*configFolder_ / "session.conf").string();
        std::ofstream(*configFolder_ / "session.conf")
            << "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:tmpdir=/tmp</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        throw std::runtime_error("no pipe");
    }
    fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
    // What the bus starts for its clients writes nowhere that the test runner waits on.
    daemon_ = std::make_unique<ChildProcess>(Spawn{
        .args = {"sh", "-c",
                 "exec dbus-daemon " + config +
                     " --nofork --print-address=" + std::to_string(pipeFds[1]) + " > /dev/null"},
        .environment = environment,
        .errorFile = errorFile});
    close(pipeFds[1]);
    try {
        address_ = readReadyLine(pipeFds[0], milliseconds(20000), "the session bus");
    } catch (...) {
        close(pipeFds[0]);
        throw;
    }
    close(pipeFds[0]);
}

XSession::~XSession() {
    windowManager_.reset();
    bus_.reset();
    server_.reset();
}

std::vector<std::string> XSession::environment() const {
    return environmentWith({"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + runtimeFolder_,
                            "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY", "XAUTHORITY",
                            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtimeFolder_ + "/no-bus"});
}

Output XSession::tool(const std::vector<std::string>& args) const {
    return runToEnd(args, environment());
}

}  // namespace zorabo::support
