// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

namespace zorabo {

// Asks the desktop not to suspend the machine on idle while it is held. The services are
// asked in turn, each only once the one before it refused, until one grants:
// GNOME's session manager (org.gnome.SessionManager, with the program's desktop file id, as
// GNOME's own programs ask it), the desktop portal (org.freedesktop.portal.Inhibit, whose
// Response is what grants or refuses), org.freedesktop.PowerManagement.Inhibit (XFCE's power
// manager, Plasma's PowerDevil) and last org.freedesktop.ScreenSaver. Each asks for
// suspend only where the service lets it choose. An error, a missing service or a non-zero
// Response is a refusal. Nothing here waits: the calls go out asynchronously and their
// answers come in with Qt's event processing. Where none grants, one line on the standard
// error names each service asked and what it said, once, and nothing else changes.
class SleepInhibit : public QObject {
    Q_OBJECT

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
    // Lets go of what was granted, at once, and of what a grant still on its way gives as
    // soon as it comes.
    void release();

  private slots:
    void portalAnswered(const QDBusMessage& response);
    void portalSilent();

  private:
    enum class Service { SessionManager, Portal, PowerManagement, ScreenSaver };
    struct Grant {
        Service service;
        uint cookie = 0;  // what the service gave to let go of it with
        QString request;  // the portal's request object, closed to let go
    };
    // The services being asked for one hold, from the first to the one that grants.
    struct Asking {
        int number = 0;  // of the hold: answers to an earlier one are let go of
        QString window;
        Service service = Service::SessionManager;  // asked now
        QStringList said;                           // "service: answer" of each that refused
        QString request;  // the portal's request object whose Response is awaited
    };

    [[nodiscard]] bool asking(int number, Service service) const;
    void ask(Service service);
    void askForCookie(Service service, QDBusMessage inhibit);
    void askPortal();
    void sendPortalInhibit(int number);
    void listenFor(const QString& request, bool listen);
    // Listens no longer for the portal's Response, where one is awaited.
    void stopListening();
    // Keeps what the hold `number` was granted, or lets go of it at once where that hold is
    // over.
    void granted(int number, Grant grant);
    // Asks the next service, if the hold `number` still asks `service`.
    void refused(int number, Service service, const QString& said);
    void letGo(const Grant& grant);
    void closeRequest(const QString& request);

    QDBusConnection bus_;
    QString reason_;
    std::unique_ptr<Asking> asking_;
    std::optional<Grant> held_;
    QTimer portalDeadline_;    // for the Response awaited
    int holds_ = 0;            // the number of the last hold asked for
    int wanted_ = 0;           // that number while it is held or asked for, 0 once let go of
    bool registered_ = false;  // the application's id was offered to the portal
    bool reported_ = false;
};

}  // namespace zorabo
