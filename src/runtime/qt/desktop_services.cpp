// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/desktop_services.h"

#include <utility>

#include "runtime/widgets/stopwatch_icon.h"

namespace zorabo {

namespace {
// What the desktop may show for the inhibit of idle sleep that a running timer holds.
constexpr const char* kRunningReason = "読書の経過時間を計っています";
// The notification's default action, which brings the window back.
constexpr const char* kShowWindowLabel = "ウィンドウを表示";
// The size the notification services draw an application's icon at.
constexpr int kNotificationIconSize = 48;
}  // namespace

DesktopServices sessionServices(QDBusConnection bus, std::function<void(const QString&)> taken) {
    return {
        .notice = std::make_unique<DesktopNotice>(
            bus,
            NoticeLook{QString::fromLatin1(kIconName), stopwatchImage(kNotificationIconSize),
                       QString::fromUtf8(kShowWindowLabel)},
            std::move(taken)),
        .awake = std::make_unique<SleepInhibit>(bus, QString::fromUtf8(kRunningReason)),
        .jumps = std::make_unique<SystemTimeJumps>(),
    };
}

}  // namespace zorabo
