// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/bring_to_front.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "desktop/x11_activation.h"

namespace zorabo {

namespace {
// How long the window manager has to make the window active before it is flagged.
constexpr int kActivationBoundMs = 3000;

// Waits for the window to become the active one, up to the bound; then tells `done`.
// Lives as a child of the window, so that it is gone, uncalled, with it.
void awaitActivation(QWidget& window, std::function<void(Raised)> done) {
    auto* watch = new QObject(&window);
    auto finish = [watch, &window, done = std::move(done)](bool timedOut) {
        const bool active = window.isActiveWindow();
        if (!active && !timedOut) {
            return;
        }
        if (!active) {
            QApplication::alert(&window);
        }
        if (done) {
            done(active ? Raised::Active : Raised::Attention);
        }
        watch->disconnect();
        watch->deleteLater();
    };
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, watch,
                     [finish] { finish(false); });
    QTimer::singleShot(kActivationBoundMs, watch, [finish] { finish(true); });
    finish(false);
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
        // Qt's Wayland platform hands the token to the compositor with the request.
        if (!token.empty()) {
            qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
        }
        window.raise();
        window.activateWindow();
    }
    awaitActivation(window, std::move(done));
}

}  // namespace zorabo
