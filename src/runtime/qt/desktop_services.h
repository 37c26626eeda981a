// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <memory>

#include "desktop/desktop_notice.h"
#include "desktop/sleep_inhibit.h"
#include "desktop/time_jumps.h"

namespace zorabo {

// What the window asks of the desktop beside itself. Whoever starts the program makes them
// and hands them to the runtime (QtFormsRuntime::useDesktop), at start-up or once they can
// be had; any of them may be missing, and the window then goes without it.
struct DesktopServices {
    std::unique_ptr<DesktopNotice> notice{};  // the notification at the end page
    std::unique_ptr<SleepInhibit> awake{};    // no idle sleep while a timer control is on
    std::unique_ptr<TimeJumps> jumps{};       // the time of day set, or its zone changed
};

// The session's: the notification and the inhibit through `bus`, the machine's time jumps.
// `taken` runs when the user takes the notification, with the activation token the
// notification service gave for it.
[[nodiscard]] DesktopServices sessionServices(QDBusConnection bus,
                                              std::function<void(const QString&)> taken);

}  // namespace zorabo
