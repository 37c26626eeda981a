// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace zorabo {

// What the program's notification shows of it.
struct NoticeLook {
    QString iconName;  // the program's icon in the desktop's icon theme
    // The icon itself, for a desktop whose theme has not the name (the program run from its
    // build folder): sent along as the notification's image.
    QImage icon;
    QString openLabel;  // the label of the default action, which brings the window back
};

// The program's one notification on the desktop's notification service
// (org.freedesktop.Notifications). Nothing here waits for the service: each call goes out
// asynchronously, and its answer and the service's signals come in with Qt's event
// processing. Where the bus or the service is missing, or does not answer in time, nothing
// is shown and one line on the standard error says so, once. The notification lives no
// longer than the program: it is withdrawn when the notice goes.
class DesktopNotice : public QObject {
    Q_OBJECT

  public:
    // `invoked` runs when the user takes the notification's default action, with the
    // activation token the service gave for it (empty where it gave none).
    DesktopNotice(QDBusConnection bus, NoticeLook look,
                  std::function<void(const QString&)> invoked);
    ~DesktopNotice() override;
    DesktopNotice(const DesktopNotice&) = delete;
    DesktopNotice& operator=(const DesktopNotice&) = delete;

    // A second action beside the default one, offered where the service lists `actions`
    // among its capabilities: `label` is its text, `taken` runs when the user takes it.
    void offerAction(const QString& label, std::function<void()> taken);

    // A notification of the program's desktop entry (the application's desktop file name),
    // with its icon and no sound of its own, in place of the one still shown.
    void show(const QString& summary, const QString& body);
    // Takes back the notification still shown, also one whose id is still on its way.
    void withdraw();

  private slots:
    void actionInvoked(uint id, const QString& action);
    void activationToken(uint id, const QString& token);
    void notificationClosed(uint id);

  private:
    void close(uint id);
    // Sends notification number `number`, with the offered action where `offered`.
    void notify(int number, const QString& summary, const QString& body, bool offered);
    // Sends a call and hands its answer on, unless the answer is an error.
    void send(const QDBusMessage& message, std::function<void(const QDBusMessage&)> answered);
    void failed(const QDBusError& error);

    QDBusConnection bus_;
    NoticeLook look_;
    QVariant image_;  // the icon as the service takes an image
    std::function<void(const QString&)> invoked_;
    // Another owner of the service knows nothing of the ids the last one gave.
    QDBusServiceWatcher owner_;
    uint shown_ = 0;       // the service's id of the notification shown; 0: none
    QString token_;        // the activation token the service sent for it last
    int sent_ = 0;         // the number of the last notification sent
    bool wanted_ = false;  // the last one sent is still to be shown
    bool reported_ = false;
    QString actionLabel_;
    std::function<void()> actionTaken_;
};

}  // namespace zorabo
