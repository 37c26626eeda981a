// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/window_system.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <cstdio>
#include <optional>
#include <string>

#include "desktop/runtime_folder.h"
#include "platform/descriptor.h"

namespace zorabo {

namespace {

// A display of one window system as the environment names it, and whether it answers.
struct Display {
    const char* variable;  // DISPLAY or WAYLAND_DISPLAY
    bool set = false;
    bool reached = false;
    std::string name{};  // as the reader knows it
    std::string note{};  // why it could not be tried
};

bool xAnswers(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool socketAnswers(const std::string& path) {
    const std::optional<sockaddr_un> address = localSocketAddress(path);
    if (!address) {
        return false;
    }
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket.valid() && ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address),
                                       sizeof *address) == 0;
}

Display xDisplay() {
    Display x{"DISPLAY"};
    const QByteArray display = qgetenv("DISPLAY");
    x.set = !display.isEmpty();
    if (x.set) {
        x.name = "the X display " + display.toStdString();
        x.reached = xAnswers(display);
    }
    return x;
}

// A Wayland display is a socket: a path, or a name in the runtime folder.
Display waylandDisplay() {
    Display wayland{"WAYLAND_DISPLAY"};
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET")) {
        // The connection was handed over already made.
        wayland.set = wayland.reached = true;
        return wayland;
    }
    const std::string display = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    wayland.set = !display.empty();
    if (!wayland.set) {
        return wayland;
    }
    const std::string folder = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    if (display.front() != '/' && folder.empty()) {
        wayland.name = "the Wayland display " + display;
        wayland.note = "; XDG_RUNTIME_DIR, which holds its socket, is not set";
        return wayland;
    }
    const std::string path = display.front() == '/' ? display : folder + "/" + display;
    wayland.name = "the Wayland display " + path;
    wayland.reached = socketAnswers(path);
    return wayland;
}

// What neither display gives, for the one line that says why the window cannot be shown.
std::string whyNot(const Display& display) {
    return display.set
               ? "cannot reach " + display.name + " (" + display.variable + display.note + ")"
               : std::string(display.variable) + " is not set";
}

bool sayNoDisplay(const std::string& what, const Display& first, const Display* second) {
    std::string line = "zorabo: " + what + ": " + whyNot(first);
    if (second != nullptr) {
        line += ", and " + whyNot(*second);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return false;
}

// A platform the user chose stays. Where it names only X11 and Wayland and neither answers,
// Qt would abort: the program ends with the one line instead.
bool checkChosenPlatform(const QByteArray& chosen) {
    bool x = false;
    bool wayland = false;
    for (const QByteArray& entry : chosen.split(';')) {
        const QByteArray name = entry.split(':').front();
        if (name == "xcb") {
            x = true;
        } else if (name.startsWith("wayland")) {
            wayland = true;
        } else {
            return true;
        }
    }
    const Display xd = x ? xDisplay() : Display{};
    const Display wd = wayland ? waylandDisplay() : Display{};
    if (xd.reached || wd.reached) {
        return true;
    }
    const std::string what = "cannot show its window on QT_QPA_PLATFORM=" + chosen.toStdString();
    return x && wayland ? sayNoDisplay(what, xd, &wd) : sayNoDisplay(what, x ? xd : wd, nullptr);
}

}  // namespace

bool choosePlatform() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) {
        return checkChosenPlatform(chosen);
    }
    const Display x = xDisplay();
    const Display wayland = waylandDisplay();
    if (!x.set && !wayland.set) {
        // An ssh session or a container is no fault.
        std::fputs(
            "zorabo: needs a desktop session to show its window, and neither DISPLAY nor "
            "WAYLAND_DISPLAY is set\n",
            stderr);
        return false;
    }
    // Qt tries the platforms in the order given and takes the first that connects; one that
    // cannot connect would end in an abort.
    if (x.reached) {
        qputenv("QT_QPA_PLATFORM", wayland.reached ? "xcb;wayland" : "xcb");
        return true;
    }
    if (wayland.reached) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    return sayNoDisplay("needs a desktop session to show its window", x, &wayland);
}

void prepareEnvironment() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
}

}  // namespace zorabo
