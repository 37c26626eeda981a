// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/desktop_notice.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

#include "desktop/bus_call.h"
#include "desktop/log_categories.h"

namespace zorabo {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = kService;
const QString kDefaultAction = QStringLiteral("default");
const QString kOfferedAction = QStringLiteral("offered");

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// An image as the service takes it: width, height, bytes from one row to the next, whether
// there is alpha, bits per sample and samples per pixel, then the pixels, red first.
QVariant imageData(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument data;
    data.beginStructure();
    data << qint32{rgba.width()} << qint32{rgba.height()}
         << static_cast<qint32>(rgba.bytesPerLine()) << true << qint32{8} << qint32{4}
         << QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                       static_cast<qsizetype>(rgba.sizeInBytes()));
    data.endStructure();
    return QVariant::fromValue(data);
}
}  // namespace

DesktopNotice::DesktopNotice(QDBusConnection bus, NoticeLook look,
                             std::function<void(const QString&)> invoked)
    : bus_(std::move(bus)),
      look_(std::move(look)),
      image_(imageData(look_.icon)),
      invoked_(std::move(invoked)),
      owner_(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    // From any sender: naming the service would make the bus connection look up its owner
    // and wait for the answer. Only the ids of this program's notifications are taken.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint)));
    // Sent just before ActionInvoked by a service of version 1.2 of the interface.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActivationToken"), this,
                 SLOT(activationToken(uint, QString)));
    connect(&owner_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        shown_ = 0;
        token_.clear();
    });
}

DesktopNotice::~DesktopNotice() {
    withdraw();
}

void DesktopNotice::offerAction(const QString& label, std::function<void()> taken) {
    actionLabel_ = label;
    actionTaken_ = std::move(taken);
}

void DesktopNotice::show(const QString& summary, const QString& body) {
    const int number = ++sent_;
    wanted_ = true;
    if (!actionTaken_) {
        notify(number, summary, body, false);
        return;
    }
    // Asked at each notification: the service may have come after the program, or another
    // one taken its place.
    send(call(QStringLiteral("GetCapabilities")), [this, number, summary,
                                                   body](const QDBusMessage& answer) {
        if (number == sent_ && wanted_) {
            notify(number, summary, body,
                   answer.arguments().value(0).toStringList().contains(QStringLiteral("actions")));
        }
    });
}

void DesktopNotice::notify(int number, const QString& summary, const QString& body, bool offered) {
    QStringList actions{kDefaultAction, look_.openLabel};
    if (offered) {
        actions << kOfferedAction << actionLabel_;
    }
    QDBusMessage message = call(QStringLiteral("Notify"));
    message << summary << shown_ << look_.iconName << summary << body << actions
            << QVariantMap{{QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName()},
                           {QStringLiteral("image-data"), image_},
                           {QStringLiteral("suppress-sound"), true}}
            << qint32{-1};
    send(message, [this, number](const QDBusMessage& answer) {
        const uint id = answer.arguments().value(0).toUInt();
        if (number == sent_ && wanted_) {
            shown_ = id;
        } else if (id != shown_) {
            // Withdrawn or replaced while its id was on its way.
            close(id);
        }
    });
}

void DesktopNotice::withdraw() {
    // Reset even when no id is known yet, so that a Notify answer still on its way closes its
    // notification on arrival.
    wanted_ = false;
    token_.clear();
    if (shown_ != 0) {
        // Zeroed before the call goes out, so a second withdraw sends nothing and the closing
        // signal no longer matches.
        close(std::exchange(shown_, 0));
    }
}

void DesktopNotice::close(uint id) {
    QDBusMessage closing = call(QStringLiteral("CloseNotification"));
    closing << id;
    send(closing, [](const QDBusMessage&) {});
}

void DesktopNotice::send(const QDBusMessage& message,
                         std::function<void(const QDBusMessage&)> answered) {
    callBus(bus_, message, this, std::move(answered),
            [this](const QDBusError& error) { failed(error); });
}

void DesktopNotice::actionInvoked(uint id, const QString& action) {
    if (id != 0 && id == shown_ && action == kDefaultAction) {
        invoked_(std::exchange(token_, QString()));
    } else if (id != 0 && id == shown_ && action == kOfferedAction && actionTaken_) {
        token_.clear();
        actionTaken_();
    }
}

void DesktopNotice::activationToken(uint id, const QString& token) {
    if (id != 0 && id == shown_) {
        token_ = token;
    }
}

void DesktopNotice::notificationClosed(uint id) {
    if (id == shown_) {
        shown_ = 0;
        token_.clear();
    }
}

void DesktopNotice::failed(const QDBusError& error) {
    if (!std::exchange(reported_, true)) {
        qCInfo(zoraboDesktop, "the desktop shows no notification (%s)",
               qUtf8Printable(error.message()));
    }
}

}  // namespace zorabo
