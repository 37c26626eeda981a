// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/bus_call.h"

#include <QDBusPendingCallWatcher>

namespace zorabo {

namespace {
// Sends a D-Bus call asynchronously and passes its outcome to one of two callbacks. A watcher
// waits for the reply, for at most this many milliseconds, after which the call counts as an
// error.
constexpr int kAnswerMs = 3000;
}  // namespace

void callBus(const QDBusConnection& bus, const QDBusMessage& message, QObject* context,
             std::function<void(const QDBusMessage&)> answered,
             std::function<void(const QDBusError&)> refused) {
    // Without a connection the bus gives no answer at all, not even an error.
    if (!bus.isConnected()) {
        // Runs before callBus returns, unlike the other outcomes.
        refused(bus.lastError());
        return;
    }
    // The context owns the watcher, so destroying it also drops the callbacks.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kAnswerMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answered = std::move(answered),
                      refused = std::move(refused)](QDBusPendingCallWatcher* answer) {
                         // Deletion is deferred because the watcher is still emitting its signal
                         // and is read below.
                         answer->deleteLater();
                         if (answer->isError()) {
                             refused(answer->error());
                         } else {
                             answered(answer->reply());
                         }
                     });
}

}  // namespace zorabo
