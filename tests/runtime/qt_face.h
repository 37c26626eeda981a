// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/core/screen_fit.h"
#include "runtime/qt/desktop_services.h"
#include "runtime/qt/qt_forms_runtime.h"
#include "runtime/widgets/qt_text.h"
#include "shifted_clock.h"

namespace zorabo {

// No sound output: every open fails, as on a machine without the wave files.
class NoSound : public SoundBackend {
  public:
    std::unique_ptr<Sound> open(const std::string&) override { return nullptr; }
};

// The Qt runtime on the offscreen platform and the user's actions on its window, made
// with real mouse and key events. It has the program's desktop services, but on a bus
// address where nothing listens, as on a desktop without a session bus, and time jumps
// that the test makes.
struct QtFace {
    QtFace() : runtime(sound, shifted) { useDesktop(); }
    explicit QtFace(const Clock& clock) : runtime(sound, clock) { useDesktop(); }

    void show() {
        runtime.showForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(runtime.window()));
    }
    void settle() { QApplication::processEvents(); }
    [[nodiscard]] bool visible() const { return runtime.window()->isVisible(); }
    [[nodiscard]] std::int64_t nowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    [[nodiscard]] ScreenRect screen() const {
        const QRect area = runtime.window()->screen()->availableGeometry();
        return {area.x(), area.y(), area.width(), area.height()};
    }

    [[nodiscard]] QWidget* widget(ControlRef control) const { return runtime.widget(control); }
    void click(ControlRef control) { QTest::mouseClick(widget(control), Qt::LeftButton); }
    // Clicks into the field, selects all of it and types over it, key by key.
    void type(ControlRef field, const Cp932& typed) {
        if (!enterField(field)) {
            return;
        }
        for (const QChar character : toQString(typed)) {
            if (character.unicode() < 0x80) {
                QTest::keyClick(widget(field), character.toLatin1());
            } else {
                QTest::sendKeyEvent(QTest::Click, widget(field), Qt::Key_unknown,
                                    QString(character), {});
            }
        }
    }
    // Clicks into the field, selects all of it and pastes over it from the clipboard.
    void paste(ControlRef field, const Cp932& pasted) {
        QGuiApplication::clipboard()->setText(toQString(pasted));
        if (enterField(field)) {
            QTest::keyClick(widget(field), Qt::Key_V, Qt::ControlModifier);
        }
    }
    void deactivate() {
        elsewhere.show();
        elsewhere.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }
    void activate() {
        runtime.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(runtime.window()));
    }
    void closeWindow() { runtime.window()->close(); }
    // Sets the clock to just before the next change of the minute, within the same minute.
    void toNearTheNextMinute() {
        const auto ofDay = shifted.timeOfDay();
        shifted.setTimeOfDay(ofDay - ofDay % std::chrono::minutes(1) +
                             std::chrono::milliseconds(59800));
        jumps->jump();
    }
    void clickDuringNextWait(ControlRef control) {
        auto* button = qobject_cast<QAbstractButton*>(widget(control));
        QTimer::singleShot(0, button, [button] { button->click(); });
    }

    bool enterField(ControlRef field) {
        click(field);
        if (!widget(field)->hasFocus()) {
            return false;
        }
        qobject_cast<QLineEdit*>(widget(field))->selectAll();
        return true;
    }

    static QDBusConnection noBus() {
        return QDBusConnection::connectToBus(QStringLiteral("unix:abstract=zorabo-no-bus"),
                                             QStringLiteral("zorabo-no-bus"));
    }

    void useDesktop() {
        DesktopServices services = sessionServices(
            noBus(), [this](const QString& token) { runtime.notificationTaken(token); });
        auto watched = std::make_unique<ManualTimeJumps>();
        jumps = watched.get();
        services.jumps = std::move(watched);
        runtime.useDesktop(std::move(services));
    }

    NoSound sound;
    ShiftedClock shifted;
    ManualTimeJumps* jumps = nullptr;  // owned by the runtime
    QtFormsRuntime runtime;
    QWidget elsewhere;  // another window of the desktop
};

}  // namespace zorabo
