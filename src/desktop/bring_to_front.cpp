// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/bring_to_front.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "desktop/x11_activation.h"

namespace zorabo {

namespace {
// How long the window manager has to make the window active before it is flagged.
constexpr int kActivationBoundMs = 3000;

// How often it looks meanwhile.
constexpr int kLookEveryMs = 50;

// Whether the window is the active one: as the X11 window manager says, else as Qt knows.
bool active(QWidget& window) {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        return isActive(x11->connection(), static_cast<xcb_window_t>(window.winId()));
    }
    return window.isActiveWindow();
}

// Waits for the window to become the active one, up to the bound, flags it for attention
// where it has not (on X11), and tells `done`. Lives as a child of the window, so that it is gone,
// uncalled, with it.
void awaitActivation(QWidget& window, std::function<void(Raised)> done) {
    auto* look = new QTimer(&window);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(look, &QTimer::timeout, [look, waited, &window, done = std::move(done)] {
        const bool isActive = active(window);
        if (!isActive && !waited.hasExpired(kActivationBoundMs)) {
            return;
        }
        look->stop();
        look->deleteLater();
        const bool x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr;
        if (!isActive && x11) {
            QApplication::alert(&window);
        }
        if (done) {
            done(isActive ? Raised::Active : x11 ? Raised::Attention : Raised::Kept);
        }
    });
    look->start(kLookEveryMs);
}
}  // namespace

void bringToFront(QWidget& window, const QString& activationToken,
                  std::function<void(Raised)> done) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const std::string token = activationToken.toStdString();
    if (x11 != nullptr && !token.empty()) {
        // The launch it came with ends here, whatever becomes of the window.
        endStartup(token);
    }
    if (!window.isVisible()) {
        if (done) {
            done(Raised::Hidden);
        }
        return;
    }
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    if (x11 != nullptr) {
        // As a task list asks it: Qt's own request is an application's, which a window
        // manager that prevents focus stealing may turn down.
        requestActivation(x11->connection(), static_cast<xcb_window_t>(window.winId()),
                          startupTime(token).value_or(XCB_CURRENT_TIME));
    } else {
        // Qt offers no call that takes a token; its Wayland platform (Qt 6.4 to 6.8) hands
        // the one in XDG_ACTIVATION_TOKEN to the compositor with the request, xdg-activation's
        // own way, and takes it out of the environment.
        if (!token.empty()) {
            qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
        }
        window.raise();
        window.activateWindow();
    }
    awaitActivation(window, std::move(done));
}

}  // namespace zorabo
