// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "errors/runtime_error.h"
#include "forms/form_description.h"
#include "forms/handles.h"
#include "platform/wall_time.h"
#include "text/cp932.h"
#include "text/integer.h"

namespace zorabo {

// The program's procedures by name ("BUTTON1_ON", "MAINFORM_END" ...). An event is
// delivered to the procedure named after its control and event joined by "_".
using Procedure = std::function<void()>;
using ProcedureTable = std::map<std::string, Procedure, std::less<>>;

// Everything the program asks of the platform. Operations on a control take a reference
// bound by find(); truth arguments are -1 or 0, anything else is a runtime error.
class FormsRuntime {
  public:
    virtual ~FormsRuntime() = default;

    // Builds the form hidden from its description and queues its START event.
    virtual void load(const FormDescription& form, ProcedureTable procedures) = 0;

    // The control (or the form, by its own name) of that name; a runtime error if none.
    [[nodiscard]] virtual ControlRef find(std::string_view name) const = 0;

    virtual void setText(ControlRef control, const Cp932& text) = 0;
    [[nodiscard]] virtual Cp932 text(ControlRef control) const = 0;
    virtual void setEnabled(ControlRef control, Integer enabled) = 0;
    [[nodiscard]] virtual Integer enabled(ControlRef control) const = 0;
    virtual void setValue(ControlRef checkBox, Integer value) = 0;
    [[nodiscard]] virtual Integer value(ControlRef checkBox) const = 0;

    // Keyboard focus: a request for a disabled control is ignored.
    virtual void setFocus(ControlRef control) = 0;
    [[nodiscard]] virtual WindowHandle handle(ControlRef control) const = 0;
    // The window that has the keyboard focus; 0 when the program is not active.
    [[nodiscard]] virtual WindowHandle focusWindow() const = 0;
    // The physical down state of a key, by virtual-key code (forms/virtual_keys.h).
    [[nodiscard]] virtual bool keyDown(int virtualKey) const = 0;

    // The form: move (screen pixels; a position that would leave part of the window off
    // the screen is moved the least distance that makes it all visible), locate, show.
    virtual void moveForm(int left, int top) = 0;
    [[nodiscard]] virtual int formLeft() const = 0;
    [[nodiscard]] virtual int formTop() const = 0;
    virtual void showForm() = 0;

    // TIMER1: on (-1) starts counting 100 ms expiries from now; off (0) stops it.
    virtual void setTimer(ControlRef timer, Integer on) = 0;

    // Sound devices: a textual command, and the answer of the device's last command.
    virtual void sendCommand(ControlRef device, const Cp932& command) = 0;
    [[nodiscard]] virtual Cp932 answer(ControlRef device) const = 0;

    // The desktop's notification of the program, summarised by the form's caption: a new one
    // takes the place of one still shown, and its default action brings the form's window
    // to the front. Where the desktop shows none, nothing happens; neither call waits for
    // the desktop.
    virtual void notify(const Cp932& body) = 0;
    // Takes the notification back if the desktop still shows it.
    virtual void withdrawNotification() = 0;

    // Local time of day as "HH:MM:SS".
    [[nodiscard]] virtual Cp932 timeOfDay() const = 0;
    // The wall clock as the reading log keeps it.
    [[nodiscard]] virtual WallTime wallTime() const = 0;

    // Sleeps for hundredths of a second while window messages are processed: the window
    // repaints, events are queued (never delivered) and a due wall-clock routine runs.
    virtual void wait(int hundredths) = 0;
    // One processing point between statements: messages are processed and a due
    // wall-clock routine runs. On the simulated runtime one millisecond passes.
    virtual void processMessages() = 0;

    [[nodiscard]] virtual bool eventsWaiting() const = 0;
    // Delivers the oldest waiting event to its procedure and returns when it has finished.
    virtual void deliverEvent() = 0;

    // Starts the once-a-second trigger of the wall-clock routine.
    virtual void startWallClock(std::function<void()> routine) = 0;

    // Closes the form without its END event and ends the program with exit code 0.
    [[noreturn]] virtual void endProgram() = 0;

    // Shows the error report of an unhandled error (the program then ends non-zero).
    virtual void showErrorReport(const RuntimeError& error) = 0;
};

}  // namespace zorabo
