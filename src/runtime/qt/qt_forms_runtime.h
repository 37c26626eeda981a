#pragma once

#include <QTimer>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms_runtime.h"
#include "runtime/event_queue.h"
#include "runtime/qt/form_timer.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/key_state.h"
#include "runtime/sound_commands.h"
#include "runtime/wall_clock_trigger.h"

namespace zorabo {

// The forms runtime on Qt Widgets: the form as a real window. Needs a QApplication.
class QtFormsRuntime : public FormsRuntime {
  public:
    explicit QtFormsRuntime(SoundBackend& sound);
    ~QtFormsRuntime() override;

    void load(const FormDescription& form, ProcedureTable procedures) override;
    [[nodiscard]] ControlRef find(std::string_view name) const override;

    void setText(ControlRef control, const Cp932& text) override;
    [[nodiscard]] Cp932 text(ControlRef control) const override;
    void setEnabled(ControlRef control, Integer enabled) override;
    [[nodiscard]] Integer enabled(ControlRef control) const override;
    void setValue(ControlRef checkBox, Integer value) override;
    [[nodiscard]] Integer value(ControlRef checkBox) const override;

    void setFocus(ControlRef control) override;
    [[nodiscard]] WindowHandle handle(ControlRef control) const override;
    [[nodiscard]] WindowHandle focusWindow() const override;
    [[nodiscard]] bool keyDown(int virtualKey) const override;

    void moveForm(int left, int top) override;
    [[nodiscard]] int formLeft() const override;
    [[nodiscard]] int formTop() const override;
    void showForm() override;

    void setTimer(ControlRef timer, Integer on) override;

    void sendCommand(ControlRef device, const Cp932& command) override;
    [[nodiscard]] Cp932 answer(ControlRef device) const override;

    [[nodiscard]] Cp932 timeOfDay() const override;

    void wait(int hundredths) override;
    void processMessages() override;
    [[nodiscard]] bool eventsWaiting() const override;
    void deliverEvent() override;
    void startWallClock(std::function<void()> routine) override;
    [[noreturn]] void endProgram() override;
    void showErrorReport(const RuntimeError& error) override;

    // The window itself, for tests and screenshots; null before load().
    [[nodiscard]] FormWindow* window() const { return form_.get(); }
    [[nodiscard]] QWidget* widget(ControlRef control) const;

  private:
    struct Control {
        std::string name;
        ControlKind kind;
        QWidget* widget;  // owned by the form; null for the form itself and invisible kinds
    };

    const Control& control(ControlRef ref) const;
    QWidget& visibleWidget(ControlRef ref) const;
    [[nodiscard]] bool active() const;
    [[nodiscard]] bool somethingToDo() const;
    void raise(const std::string& control, std::string_view event);
    void processQtEvents();
    void throwIfEnded();
    void closing();
    void stopTimers();

    SoundCommands sound_;
    EventQueue queue_;
    WallClockTrigger wallClock_;
    KeyState keys_;
    std::unique_ptr<FormWindow> form_;
    std::vector<Control> controls_;  // [0] is the form
    std::map<int, std::unique_ptr<FormTimer>> timers_;
    QTimer wallClockTimer_;
    QTimer wake_;
    QSize outerSize_;  // as described, until the window system has framed the window
    WindowHandle focusAtLastPoll_;
    std::chrono::steady_clock::time_point activatedAt_;
    std::exception_ptr pending_;  // thrown by a procedure that Qt called; rethrown outside Qt
    bool closed_ = false;         // the user closed the window
    bool ending_ = false;         // the program ends by itself: no END, no more events
};

}  // namespace zorabo
