// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/desktop_services.h"

#include <utility>

#include "runtime/widgets/stopwatch_icon.h"

namespace zorabo {

namespace {
// What the desktop may show for the inhibit of idle sleep that a running timer holds.
constexpr const char* kRunningReason = "読書の経過時間を計っています";
}  // namespace

DesktopServices sessionServices(QDBusConnection bus, std::function<void(const QString&)> taken) {
    return {
        .notice =
            std::make_unique<DesktopNotice>(bus, QString::fromLatin1(kIconName), std::move(taken)),
        .awake = std::make_unique<SleepInhibit>(bus, QString::fromUtf8(kRunningReason)),
        .jumps = std::make_unique<SystemTimeJumps>(),
    };
}

}  // namespace zorabo
