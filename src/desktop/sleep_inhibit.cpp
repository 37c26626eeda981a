// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/sleep_inhibit.h"

#include <QDBusError>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QVariantMap>
#include <utility>

#include "desktop/bus_call.h"
#include "desktop/log_categories.h"

namespace zorabo {

namespace {
// Runs a chain of asynchronous D-Bus calls that ends with one inhibit held or with the last
// service's refusal. A hold creates an Asking; ask sends the call for its current service, and the
// answer arrives in granted, which stores the Grant, or in refused, which moves on to the next
// service. The portal differs: its reply only names a request object, and a later Response signal
// or the deadline decides. The callbacks carry the number of their hold, so a grant that comes
// after release or during a newer hold is given back instead of kept.
const QString kSessionManager = QStringLiteral("org.gnome.SessionManager");
const QString kSessionManagerPath = QStringLiteral("/org/gnome/SessionManager");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
// Where a program that no sandbox names tells the portal its id, on portals that have it.
const QString kPortalRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");
const QString kPowerManagement = QStringLiteral("org.freedesktop.PowerManagement");
const QString kPowerManagementPath = QStringLiteral("/org/freedesktop/PowerManagement/Inhibit");
const QString kPowerManagementInhibit = QStringLiteral("org.freedesktop.PowerManagement.Inhibit");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// The session manager's and the portal's flag for "do not suspend"; logout, user switch
// and idle are others.
constexpr uint kSuspend = 4;
// How long the portal may take to say whether it grants, after it took the call.
constexpr int kPortalAnswerMs = 10000;

QString nameOf(int service) {
    // Indexed by the value of Service, so the order here has to match the enum: 1 is Portal and
    // gives the portal's Inhibit interface.
    static const QString names[] = {kSessionManager, kPortalInhibit, kPowerManagementInhibit,
                                    kScreenSaver};
    return names[service];
}

// The X window of a portal window identifier, 0 for none.
uint x11Window(const QString& window) {
    // The id is hexadecimal: "x11:1f" gives 31. Text that is no hexadecimal number gives 0 as
    // well, since toUInt returns 0 on failure.
    return window.startsWith(QStringLiteral("x11:")) ? window.mid(4).toUInt(nullptr, 16) : 0;
}
}  // namespace

SleepInhibit::SleepInhibit(QDBusConnection bus, QString reason)
    : bus_(std::move(bus)), reason_(std::move(reason)) {
    portalDeadline_.setSingleShot(true);
    connect(&portalDeadline_, &QTimer::timeout, this, &SleepInhibit::portalSilent);
}

SleepInhibit::~SleepInhibit() {
    release();
}

void SleepInhibit::hold(const QString& window) {
    // A second call changes nothing, even with another window; the first window stays the one
    // asked for.
    if (asking_ || held_) {
        return;
    }
    // Numbers start at 1 and grow with each hold, so 0 in wanted_ matches none. After hold,
    // release, hold, the current number is 2, and an answer still on its way for 1 is told apart
    // by it.
    wanted_ = ++holds_;
    asking_ = std::make_unique<Asking>();
    asking_->number = wanted_;
    asking_->window = window;
    ask(Service::SessionManager);
}

bool SleepInhibit::asking(int number, Service service) const {
    // The number alone is not enough: a late error from the portal, after its deadline passed,
    // carries the current number while PowerManagement is already being asked, and would otherwise
    // make that service be skipped.
    return asking_ && asking_->number == number && asking_->service == service;
}

void SleepInhibit::ask(Service service) {
    // Set before the call goes out, because answers are compared with it.
    asking_->service = service;
    const QString app = QGuiApplication::desktopFileName();
    switch (service) {
        case Service::SessionManager: {
            QDBusMessage inhibit = QDBusMessage::createMethodCall(
                kSessionManager, kSessionManagerPath, kSessionManager, QStringLiteral("Inhibit"));
            // The window id and the flags have to stay unsigned: Qt marshals uint as D-Bus type u,
            // and a signed int would change the call's signature.
            inhibit << app << x11Window(asking_->window) << reason_ << kSuspend;
            askForCookie(service, inhibit);
            return;
        }
        case Service::Portal:
            askPortal();
            return;
        case Service::PowerManagement: {
            QDBusMessage inhibit =
                QDBusMessage::createMethodCall(kPowerManagement, kPowerManagementPath,
                                               kPowerManagementInhibit, QStringLiteral("Inhibit"));
            inhibit << app << reason_;
            askForCookie(service, inhibit);
            return;
        }
        case Service::ScreenSaver: {
            QDBusMessage inhibit = QDBusMessage::createMethodCall(
                kScreenSaver, kScreenSaverPath, kScreenSaver, QStringLiteral("Inhibit"));
            inhibit << app << reason_;
            askForCookie(service, inhibit);
            return;
        }
    }
}

void SleepInhibit::askForCookie(Service service, QDBusMessage inhibit) {
    // Copied into the callbacks, since asking_ may be gone or belong to a newer hold when the
    // answer comes.
    const int number = asking_->number;
    callBus(
        bus_, inhibit, this,
        [this, number, service](const QDBusMessage& answer) {
            granted(number, Grant{.service = service,
                                  .cookie = answer.arguments().value(0).toUInt(),
                                  .request = {}});
        },
        [this, number, service](const QDBusError& error) {
            refused(number, service, error.message());
        });
}

void SleepInhibit::askPortal() {
    const int number = asking_->number;
    // Marked at the first attempt, whatever comes of it, so the id is offered once in the life of
    // this object and later holds go straight to the inhibit.
    if (std::exchange(registered_, true)) {
        sendPortalInhibit(number);
        return;
    }
    // The registration has to come before any other call to the portal; older portals
    // refuse it, and go on as before.
    QDBusMessage registration = QDBusMessage::createMethodCall(
        kPortal, kPortalPath, kPortalRegistry, QStringLiteral("Register"));
    registration << QGuiApplication::desktopFileName() << QVariantMap{};
    callBus(
        bus_, registration, this,
        [this, number](const QDBusMessage&) { sendPortalInhibit(number); },
        [this, number](const QDBusError&) { sendPortalInhibit(number); });
}

void SleepInhibit::sendPortalInhibit(int number) {
    // The hold may have been released while the registration was under way; nothing has been asked
    // of the portal for it yet, so there is nothing to undo.
    if (!asking(number, Service::Portal)) {
        return;
    }
    // The portal's request object has a path made of the caller's bus name and the token;
    // its Response is listened for before the call goes, so that none comes unheard.
    const QString token = QStringLiteral("zorabo%1").arg(number);
    // For the bus name ":1.42" and hold 3 the path ends in "1_42/zorabo3". The hold's number in
    // the token keeps the paths of two holds apart.
    asking_->request =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
            .arg(bus_.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_')), token);
    listenFor(asking_->request, true);
    // Started before the call is sent, so the time covers the call's reply as well as the
    // Response.
    portalDeadline_.start(kPortalAnswerMs);

    QDBusMessage inhibit = QDBusMessage::createMethodCall(kPortal, kPortalPath, kPortalInhibit,
                                                          QStringLiteral("Inhibit"));
    inhibit << asking_->window << kSuspend
            << QVariantMap{{QStringLiteral("reason"), reason_},
                           {QStringLiteral("handle_token"), token}};
    callBus(
        bus_, inhibit, this,
        [this, number](const QDBusMessage& answer) {
            const QString request =
                qvariant_cast<QDBusObjectPath>(answer.arguments().value(0)).path();
            // Where neither branch applies, the hold is still wanted but no longer asks the
            // portal: the Response was handled before this reply, or the deadline passed. The
            // request is left alone then, because held_ may rest on it.
            if (asking(number, Service::Portal)) {
                // A portal older than the path's rule says where its request is.
                if (request != asking_->request) {
                    // The old path has to be dropped before it is overwritten, as disconnecting
                    // needs the same path that was connected.
                    listenFor(asking_->request, false);
                    asking_->request = request;
                    listenFor(request, true);
                }
            } else if (number != wanted_) {
                // The hold is over: the request may have been made after it was closed.
                closeRequest(request);
            }
        },
        [this, number](const QDBusError& error) {
            refused(number, Service::Portal, error.message());
        });
}

void SleepInhibit::listenFor(const QString& request, bool listen) {
    const QString signal = QStringLiteral("Response");
    if (listen) {
        // The slot is found by its name at run time, so portalAnswered has to stay a slot with
        // this exact signature; both calls need the same arguments for the disconnect to match.
        bus_.connect(QString(), request, kPortalRequest, signal, this,
                     SLOT(portalAnswered(QDBusMessage)));
    } else {
        bus_.disconnect(QString(), request, kPortalRequest, signal, this,
                        SLOT(portalAnswered(QDBusMessage)));
    }
}

void SleepInhibit::portalAnswered(const QDBusMessage& response) {
    // Comparing the path discards a Response that belongs to the request of an earlier hold.
    if (!asking_ || asking_->service != Service::Portal || response.path() != asking_->request) {
        return;
    }
    const int number = asking_->number;
    const uint code = response.arguments().value(0).toUInt();
    // Only 0 grants. A 2, for example, is recorded as "Response 2" and the next service is asked.
    if (code == 0) {
        granted(number, Grant{.service = Service::Portal, .cookie = 0, .request = response.path()});
    } else {
        refused(number, Service::Portal, QStringLiteral("Response %1").arg(code));
    }
}

void SleepInhibit::portalSilent() {
    if (asking_ && asking_->service == Service::Portal) {
        // Closed before moving on, so that a late yes from the portal does not leave an inhibit
        // beside the one the next service may grant.
        closeRequest(asking_->request);
        refused(asking_->number, Service::Portal, QStringLiteral("no Response"));
    }
}

void SleepInhibit::stopListening() {
    // Works from asking_, so it has to run before asking_ is reset or its service changes. The
    // request is empty until sendPortalInhibit has run, and until then neither the signal nor the
    // timer is active.
    if (asking_ && asking_->service == Service::Portal && !asking_->request.isEmpty()) {
        portalDeadline_.stop();
        listenFor(asking_->request, false);
    }
}

void SleepInhibit::granted(int number, Grant grant) {
    if (asking(number, grant.service)) {
        stopListening();
        asking_.reset();
        held_ = std::move(grant);
    } else {
        // The service did grant, but for a hold that is over. If hold 1 was released and its
        // cookie 7 comes in afterwards, 7 is handed back here; dropping it would keep the machine
        // awake with nothing left to undo it.
        letGo(grant);
    }
}

void SleepInhibit::refused(int number, Service service, const QString& said) {
    if (!asking(number, service)) {
        return;
    }
    asking_->said << nameOf(static_cast<int>(service)) + QStringLiteral(": ") + said;
    // Has to come before ask, which changes the service that stopListening checks.
    stopListening();
    if (service != Service::ScreenSaver) {
        // The enum's order is the order of asking, and ScreenSaver has to stay last, since the
        // step to the next value ends there.
        ask(static_cast<Service>(static_cast<int>(service) + 1));
        return;
    }
    // Never set back, so later holds that fail as well stay quiet.
    if (!std::exchange(reported_, true)) {
        qCInfo(zoraboDesktop, "no service let the machine stay awake during runs (%s)",
               qUtf8Printable(asking_->said.join(QStringLiteral("; "))));
    }
    // With asking_ empty, the next hold starts again from the session manager.
    asking_.reset();
}

void SleepInhibit::release() {
    // Cleared first, so that a portal reply still to come finds its number unwanted and closes the
    // request it names.
    wanted_ = 0;
    if (asking_ && asking_->service == Service::Portal && !asking_->request.isEmpty()) {
        stopListening();
        closeRequest(asking_->request);
    }
    // A cookie still on its way no longer finds its hold, and granted hands it back.
    asking_.reset();
    if (held_) {
        // Emptied before the call goes out, so a second release finds nothing to let go of twice.
        letGo(*std::exchange(held_, std::nullopt));
    }
}

void SleepInhibit::letGo(const Grant& grant) {
    QDBusMessage release;
    switch (grant.service) {
        case Service::Portal:
            closeRequest(grant.request);
            return;
        case Service::SessionManager:
            // D-Bus method names are case-sensitive: the session manager spells it "Uninhibit",
            // the two services below "UnInhibit".
            release = QDBusMessage::createMethodCall(kSessionManager, kSessionManagerPath,
                                                     kSessionManager, QStringLiteral("Uninhibit"));
            break;
        case Service::PowerManagement:
            release = QDBusMessage::createMethodCall(kPowerManagement, kPowerManagementPath,
                                                     kPowerManagementInhibit,
                                                     QStringLiteral("UnInhibit"));
            break;
        case Service::ScreenSaver:
            release = QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver,
                                                     QStringLiteral("UnInhibit"));
            break;
    }
    release << grant.cookie;
    // Neither answer changes anything here, as the grant has already been forgotten.
    callBus(
        bus_, release, this, [](const QDBusMessage&) {}, [](const QDBusError&) {});
}

void SleepInhibit::closeRequest(const QString& request) {
    // The call goes to the request object's own path, not to the portal's. An error is ignored,
    // for instance when the request no longer exists.
    callBus(
        bus_,
        QDBusMessage::createMethodCall(kPortal, request, kPortalRequest, QStringLiteral("Close")),
        this, [](const QDBusMessage&) {}, [](const QDBusError&) {});
}

}  // namespace zorabo
