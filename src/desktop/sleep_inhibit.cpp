// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/sleep_inhibit.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <utility>

#include "desktop/bus_call.h"
#include "desktop/log_categories.h"

namespace zorabo {

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
// The portal's flag for "do not suspend on idle"; logout, user switch and idle are others.
constexpr uint kSuspend = 4;
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
}  // namespace

SleepInhibit::SleepInhibit(QDBusConnection bus, QString reason)
    : bus_(std::move(bus)), reason_(std::move(reason)) {}

SleepInhibit::~SleepInhibit() {
    release();
}

void SleepInhibit::hold(const QString& window) {
    if (std::exchange(wanted_, true)) {
        return;
    }
    const int attempt = ++attempt_;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(kPortal, kPortalPath, kPortalInhibit,
                                                          QStringLiteral("Inhibit"));
    inhibit << window << kSuspend
            << QVariantMap{
                   {QStringLiteral("reason"), reason_},
                   {QStringLiteral("handle_token"), QStringLiteral("zorabo%1").arg(attempt)}};
    callBus(
        bus_, inhibit, this,
        [this, attempt](const QDBusMessage& answer) {
            granted(
                attempt,
                PortalRequest{qvariant_cast<QDBusObjectPath>(answer.arguments().value(0)).path()});
        },
        [this, attempt](const QDBusError&) { askScreenSaver(attempt); });
}

void SleepInhibit::askScreenSaver(int attempt) {
    if (attempt != attempt_ || !wanted_) {
        return;
    }
    QDBusMessage inhibit = QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath,
                                                          kScreenSaver, QStringLiteral("Inhibit"));
    inhibit << QCoreApplication::applicationName() << reason_;
    callBus(
        bus_, inhibit, this,
        [this, attempt](const QDBusMessage& answer) {
            granted(attempt, ScreenSaverCookie{answer.arguments().value(0).toUInt()});
        },
        [this](const QDBusError& error) { failed(error); });
}

void SleepInhibit::granted(int attempt, Held held) {
    if (attempt == attempt_ && wanted_) {
        held_ = std::move(held);
    } else {
        letGo(held);
    }
}

void SleepInhibit::release() {
    wanted_ = false;
    letGo(std::exchange(held_, std::monostate{}));
}

void SleepInhibit::letGo(const Held& held) {
    if (const auto* request = std::get_if<PortalRequest>(&held)) {
        callBus(
            bus_,
            QDBusMessage::createMethodCall(kPortal, request->handle, kPortalRequest,
                                           QStringLiteral("Close")),
            this, [](const QDBusMessage&) {}, [](const QDBusError&) {});
    } else if (const auto* cookie = std::get_if<ScreenSaverCookie>(&held)) {
        QDBusMessage uninhibit = QDBusMessage::createMethodCall(
            kScreenSaver, kScreenSaverPath, kScreenSaver, QStringLiteral("UnInhibit"));
        uninhibit << cookie->cookie;
        callBus(
            bus_, uninhibit, this, [](const QDBusMessage&) {}, [](const QDBusError&) {});
    }
}

void SleepInhibit::failed(const QDBusError& error) {
    if (!std::exchange(reported_, true)) {
        qCInfo(zoraboDesktop, "the desktop was not asked to stay awake during runs (%s)",
               qUtf8Printable(error.message()));
    }
}

}  // namespace zorabo
