// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <functional>

class QObject;

namespace zorabo {

// Sends a method call without waiting for it and hands its answer on in the main loop, while
// `context` lives: the reply to `answered`, an error to `refused`. The call waits for the
// service's answer a few seconds of its own, never the program's time.
void callBus(const QDBusConnection& bus, const QDBusMessage& message, QObject* context,
             std::function<void(const QDBusMessage&)> answered,
             std::function<void(const QDBusError&)> refused);

}  // namespace zorabo
