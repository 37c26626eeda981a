// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QString>
#include <variant>

namespace zorabo {

// Asks the desktop not to suspend the machine on idle while it is held: through the desktop
// portal (org.freedesktop.portal.Inhibit, suspend only, so that the screen still blanks and
// locks as the user set it), or where no portal answers through org.freedesktop.ScreenSaver.
// Nothing here waits for a service: the calls go out asynchronously and their answers come
// in with Qt's event processing. Where neither service answers, one line on the standard
// error says so, once, and nothing else changes.
class SleepInhibit : public QObject {
  public:
    // `reason` is what the desktop may show the user for the inhibit.
    SleepInhibit(QDBusConnection bus, QString reason);
    // Lets go of an inhibit still held.
    ~SleepInhibit() override;
    SleepInhibit(const SleepInhibit&) = delete;
    SleepInhibit& operator=(const SleepInhibit&) = delete;

    // Asks for the inhibit unless it is held or asked for already; `window` is the portal's
    // identifier of the window it is for ("x11:<id>"), empty where there is none.
    void hold(const QString& window);
    // Lets go of it at once, also of one whose answer is still on its way.
    void release();

  private:
    struct PortalRequest {
        QString handle;  // the portal's request object, closed to let go
    };
    struct ScreenSaverCookie {
        uint cookie;
    };
    using Held = std::variant<std::monostate, PortalRequest, ScreenSaverCookie>;

    void askScreenSaver(int attempt);
    // Keeps what an answer of `attempt` gave, or lets go of it at once where it came late.
    void granted(int attempt, Held held);
    void letGo(const Held& held);
    void failed(const QDBusError& error);

    QDBusConnection bus_;
    QString reason_;
    Held held_;
    int attempt_ = 0;      // the number of the last hold asked for
    bool wanted_ = false;  // held or asked for, and not let go since
    bool reported_ = false;
};

}  // namespace zorabo
