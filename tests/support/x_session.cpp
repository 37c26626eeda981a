#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace zorabo::support {

namespace {
// How a window manager is started, and how it shows that it manages the screen.
struct WindowManager {
    std::string name;
    std::vector<std::string> command;
};

const std::vector<WindowManager>& windowManagers() {
    static const std::vector<WindowManager> known = {
        {"openbox", {"openbox", "--sm-disable"}},
    };
    return known;
}

// Reads the display number that Xvfb writes when it is ready to take clients.
std::string readDisplayNumber(int fd, milliseconds bound) {
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, static_cast<int>(bound.count())) > 0 && read(fd, &c, 1) == 1) {
        if (c == '\n') {
            return number;
        }
        number += c;
    }
    throw std::runtime_error("the X server did not come up");
}
}  // namespace

XSession::XSession(const std::string& windowManager) {
    char folder[] = "/tmp/zorabo-x-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    runtimeFolder_ = folder;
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
        const std::string number = readDisplayNumber(pipeFds[0], milliseconds(20000));
        display_ = ":" + number;
    } catch (...) {
        close(pipeFds[0]);
        throw;
    }
    close(pipeFds[0]);
}

void XSession::startWindowManager(const std::string& name) {
    const auto& known = windowManagers();
    const auto found = std::find_if(known.begin(), known.end(),
                                    [&](const WindowManager& wm) { return wm.name == name; });
    if (found == known.end()) {
        throw std::runtime_error("no window manager " + name);
    }
    windowManager_ =
        std::make_unique<ChildProcess>(Spawn{.args = found->command,
                                             .environment = environment(),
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

XSession::~XSession() {
    windowManager_.reset();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtimeFolder_, ignored);
}

std::vector<std::string> XSession::environment() const {
    return environmentWith({"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + runtimeFolder_,
                            "QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY", "XAUTHORITY"});
}

Output XSession::tool(const std::vector<std::string>& args) const {
    return runToEnd(args, environment());
}

}  // namespace zorabo::support
