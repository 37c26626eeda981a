// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/forms_runtime.h"
#include "platform/sound_backend.h"
#include "runtime/core/event_queue.h"
#include "runtime/core/sound_commands.h"
#include "runtime/core/wall_clock_trigger.h"

namespace zorabo {

// The half of a forms runtime that does not depend on the platform, written once for
// every face: the table of controls and the lookup by name, the checks of references,
// truth values and control kinds, the event queue, switching timers on and off, the sound
// devices, the close and end state and the parking of errors raised where they cannot be
// thrown. A face (the real window, the simulated one) adds only what is its own, through
// the hooks at the end.
class RuntimeCore : public FormsRuntime {
  public:
    // The sound backend must outlive the runtime.
    explicit RuntimeCore(SoundBackend& sound) : sound_(sound) {}

    [[nodiscard]] ControlRef find(std::string_view name) const final;
    void setText(ControlRef control, const Cp932& text) final;
    [[nodiscard]] Cp932 text(ControlRef control) const final;
    void setEnabled(ControlRef control, Integer enabled) final;
    [[nodiscard]] Integer enabled(ControlRef control) const final;
    void setValue(ControlRef checkBox, Integer value) final;
    [[nodiscard]] Integer value(ControlRef checkBox) const final;
    void setFocus(ControlRef control) final;
    [[nodiscard]] WindowHandle handle(ControlRef control) const final;
    void setTimer(ControlRef timer, Integer on) final;
    void sendCommand(ControlRef device, const Cp932& command) override;
    [[nodiscard]] Cp932 answer(ControlRef device) const final;
    [[nodiscard]] bool eventsWaiting() const final { return events_.waiting(); }
    void deliverEvent() final;
    void startWallClock(std::function<void()> routine) final;
    [[noreturn]] void endProgram() final;
    void showErrorReport(const RuntimeError& error) final;

    // The name of a control (or of the form, index 0).
    [[nodiscard]] const std::string& nameOf(ControlRef control) const;
    [[nodiscard]] std::size_t eventsQueued() const { return events_.size(); }

  protected:
    static constexpr int kFormIndex = 0;

    struct Control {
        std::string name;
        std::optional<ControlKind> kind;  // none: the form itself
    };

    // Takes the form's controls into the table and queues the form's START event.
    void loadControls(const FormDescription& form, ProcedureTable procedures);
    [[nodiscard]] const std::vector<Control>& controls() const { return controls_; }
    // The control of a reference; a runtime error when it is not bound to one.
    [[nodiscard]] const Control& control(ControlRef ref) const;

    // Whether the window system gives the keyboard focus to that control now.
    [[nodiscard]] bool canTakeFocus(int index) const;

    // Queues CONTROL_EVENT unless the form is closing or the program ending.
    void raise(std::string_view control, std::string_view event);
    // True while a procedure runs: no window message is processed then.
    [[nodiscard]] bool inHandler() const { return events_.inHandler(); }
    // The once-a-second trigger, and the routine when it is due, outside any handler.
    void tickWallClock() { wallClock_.tick(); }
    [[nodiscard]] bool wallClockStarted() const { return wallClock_.started(); }
    void runWallClockIfDue();

    // The user closed the window: the timers stop, the form's END runs at once (what it
    // throws is kept) and the events still waiting go with the form. The program ends at
    // its next processing point. A second close does nothing.
    void userClosed();
    // At a processing point: throws what a procedure threw where it could not be thrown
    // (inside the window system's event processing), else ProgramEnd once the window was
    // closed.
    void throwIfEnding();
    // Keeps what a procedure threw inside the window system's event processing.
    void park(std::exception_ptr error);
    // The program ends by itself (endProgram, an error report): no END, no more events.
    [[nodiscard]] bool ending() const { return ending_; }
    void markEnding() { ending_ = true; }
    [[nodiscard]] bool closed() const { return closed_; }
    // What a procedure threw and no processing point has thrown yet; null when nothing.
    [[nodiscard]] const std::exception_ptr& parked() const { return parked_; }

    // What each face does with its platform. Indexes are valid and of the right kind.
    virtual void showText(int index, const Cp932& text) = 0;
    [[nodiscard]] virtual Cp932 shownText(int index) const = 0;
    virtual void showEnabled(int index, bool enabled) = 0;
    [[nodiscard]] virtual bool shownEnabled(int index) const = 0;
    virtual void showValue(int index, Integer value) = 0;  // 0, 1 or 2
    [[nodiscard]] virtual Integer shownValue(int index) const = 0;
    // Moves the keyboard focus to a control that can take it, the way the platform does.
    virtual void focusOn(int index) = 0;
    virtual void switchTimer(int index, bool on) = 0;
    virtual void startWallClockTrigger() = 0;
    // Stops every timer and the wall-clock trigger.
    virtual void stopTimers() = 0;
    // Closes the window without the form's END (the program ends by itself).
    virtual void closeWithoutEnd() = 0;
    virtual void presentErrorReport(const std::string& report) = 0;

  private:
    [[nodiscard]] const Control& control(ControlRef ref, ControlKind kind,
                                         const char* property) const;
    [[nodiscard]] const Control& windowed(ControlRef ref) const;

    std::vector<Control> controls_;  // [0] is the form
    EventQueue events_;
    WallClockTrigger wallClock_;
    SoundCommands sound_;
    std::exception_ptr parked_;
    bool closed_ = false;  // the user closed the window
    bool ending_ = false;
};

}  // namespace zorabo
