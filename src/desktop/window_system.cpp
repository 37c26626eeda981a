// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/window_system.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>

namespace zorabo {

bool choosePlatform() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return true;
    }
    // Qt tries the platforms in the order given and takes the first that connects.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
        return true;
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
        return true;
    }
    // Qt would find no platform and abort; an ssh session or a container is no fault.
    std::fputs(
        "zorabo: needs a desktop session to show its window, and neither DISPLAY nor "
        "WAYLAND_DISPLAY is set\n",
        stderr);
    return false;
}

void prepareEnvironment() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
}

}  // namespace zorabo
