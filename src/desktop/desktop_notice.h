// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <functional>

namespace zorabo {

// The program's one notification on the desktop's notification service
// (org.freedesktop.Notifications). Nothing here waits for the service: each call goes out
// asynchronously, and its answer and the service's signals come in with Qt's event
// processing. Where the bus or the service is missing, or does not answer in time, nothing
// is shown and one line on the standard error says so, once.
class DesktopNotice : public QObject {
    Q_OBJECT

  public:
    // `invoked` runs when the user takes the notification's default action.
    DesktopNotice(QDBusConnection bus, std::function<void()> invoked);

    // A notification of the program's desktop entry (the application's desktop file name),
    // with its icon and no sound of its own, in place of the one still shown.
    void show(const QString& summary, const QString& body);
    // Takes back the notification still shown, also one whose id is still on its way.
    void withdraw();

  private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id);

  private:
    void close(uint id);
    // Sends a call and hands its answer on, unless the answer is an error.
    void send(const QDBusMessage& message, std::function<void(const QDBusPendingCall&)> answered);
    void failed(const QDBusError& error);

    QDBusConnection bus_;
    std::function<void()> invoked_;
    uint shown_ = 0;       // the service's id of the notification shown; 0: none
    int sent_ = 0;         // the number of the last notification sent
    bool wanted_ = false;  // the last one sent is still to be shown
    bool reported_ = false;
};

}  // namespace zorabo
