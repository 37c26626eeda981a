// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/bring_to_front.h"
#include "desktop/desktop_ends.h"
#include "desktop/system_clock.h"
#include "runtime/core/runtime_core.h"
#include "runtime/qt/desktop_services.h"
#include "runtime/qt/form_timer.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/key_state.h"
#include "runtime/qt/minute_trigger.h"
#include "runtime/qt/screen_units.h"

namespace zorabo {

// The forms runtime on Qt Widgets: the form as a real window. Needs a QApplication.
class QtFormsRuntime : public RuntimeCore, public EndableProgram {
  public:
    // Every time the runtime reads comes from `clock`, which must outlive it. It has none
    // of the desktop's services until it is given them.
    explicit QtFormsRuntime(SoundBackend& sound, const Clock& clock = systemClock());
    ~QtFormsRuntime() override;

    // Uses, from now on, those of `services` that are given, in place of those it had. Until
    // it has a notice no notification is shown; an inhibit given while a timer control is on
    // is held at once; time jumps are watched from when they are given, and the time of day
    // is taken as jumped then.
    void useDesktop(DesktopServices services);
    // The user took the notification: as bringToFront, unless the form is closed.
    void notificationTaken(const QString& activationToken);

    void load(const FormDescription& form, ProcedureTable procedures) override;
    [[nodiscard]] WindowHandle focusWindow() const override;
    [[nodiscard]] bool keyDown(int virtualKey) const override;
    void moveForm(int left, int top) override;
    [[nodiscard]] int formLeft() const override;
    [[nodiscard]] int formTop() const override;
    void showForm() override;
    void notify(const Cp932& body) override;
    void withdrawNotification() override;
    [[nodiscard]] Cp932 timeOfDay() const override;
    void wait(int hundredths) override;
    void processMessages() override;

    // The program is ended from outside (a signal, another client destroying the window):
    // as when the user closes the window, END runs at once unless it runs or ran already,
    // and the program ends. An error report on show closes.
    void endFromOutside() override;
    // The display has gone: END runs now unless it ran already, with the last position
    // known, and the process ends here with a line on the standard error.
    [[noreturn]] void endWithoutDisplay() override;

    // Another start of the timer or the notification asks for it: the form (or the error
    // report on show) comes to the front and becomes the active window, as far as the
    // window manager lets it (see zorabo::bringToFront); `activationToken` is what the
    // launcher or the notification service gave for it. `done` learns what came of it.
    // Nothing before it is shown.
    void bringToFront(const QString& activationToken = {}, std::function<void(Raised)> done = {});

    // The window itself, for tests and screenshots; null before load().
    [[nodiscard]] FormWindow* window() const { return form_.get(); }
    [[nodiscard]] const QWidget* endableWindow() const override { return window(); }
    [[nodiscard]] QWidget* widget(ControlRef control) const;

  private:
    void showText(int index, const Cp932& text) override;
    [[nodiscard]] Cp932 shownText(int index) const override;
    void showEnabled(int index, bool enabled) override;
    [[nodiscard]] bool shownEnabled(int index) const override;
    void showValue(int index, Integer value) override;
    [[nodiscard]] Integer shownValue(int index) const override;
    void focusOn(int index) override;
    void switchTimer(int index, bool on) override;
    void startWallClockTrigger() override;
    void stopTimers() override;
    void closeWithoutEnd() override;
    void presentErrorReport(const std::string& report) override;

    [[nodiscard]] QWidget& widgetAt(int index) const;
    [[nodiscard]] bool active() const;
    [[nodiscard]] bool ticking() const;  // a timer control is on
    [[nodiscard]] bool somethingToDo() const;
    [[nodiscard]] QString portalWindow() const;
    void processQtEvents();

    const Clock& clock_;
    KeyState keys_;
    std::unique_ptr<FormWindow> form_;
    std::vector<QWidget*> widgets_;  // by index; owned by the form; null for invisible kinds
    std::map<int, std::unique_ptr<FormTimer>> timers_;
    MinuteTrigger minutes_;
    // The inhibit is held while a timer control is on: a run is counted while nobody touches
    // the machine.
    DesktopServices desktop_;
    QTimer wake_;
    std::optional<FormPlacement> placement_;  // of the form's window, from load() on
    WindowHandle focusAtLastPoll_;
    Clock::Steady::time_point activatedAt_;
};

}  // namespace zorabo
