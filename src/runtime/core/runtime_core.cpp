// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/core/runtime_core.h"

#include <algorithm>
#include <cstdio>

#include "runtime/core/error_report.h"

namespace zorabo {

namespace {

// Checks the program's calls on controls and hands the valid ones to the hooks of the face. A
// reference is an index into controls_, which loadControls must fill first. Events pass through
// the queue: raise adds one, and deliverEvent throws what is pending before it runs the oldest. A
// close by the user, endProgram and an error report each set a flag that makes raise drop new
// events, and stop the timers.
constexpr std::uint32_t kFirstHandle = 0x10010;
constexpr std::uint32_t kHandleStep = 0x10;

// The form's truth values are -1 and 0; a plain 1, as C++ would give for true, is refused.
void requireTruth(Integer value) {
    if (value != kTrue && value != kFalse) {
        throw RuntimeError(error_number::kInvalidValue,
                           "truth value " + std::to_string(value) + " is not -1 or 0");
    }
}

bool takesFocus(ControlKind kind) {
    return kind == ControlKind::EntryField || kind == ControlKind::PushButton ||
           kind == ControlKind::CheckBox;
}

bool hasWindow(ControlKind kind) {
    return kind != ControlKind::Timer && kind != ControlKind::SoundDevice;
}

}  // namespace

// The form goes in at index 0, so the first row of its controls gets index 1. START comes last
// because the queue drops an event whose procedure it does not know yet.
void RuntimeCore::loadControls(const FormDescription& form, ProcedureTable procedures) {
    controls_.clear();
    controls_.push_back({std::string(form.name), std::nullopt});
    for (const ControlRow& row : form.controls) {
        controls_.push_back({std::string(row.name), row.kind});
    }
    events_.setProcedures(std::move(procedures));
    raise(form.name, "START");
}

// Names are compared exactly, and the first match wins. The form's own name finds index 0.
ControlRef RuntimeCore::find(std::string_view name) const {
    const auto found = std::find_if(controls_.begin(), controls_.end(),
                                    [name](const Control& c) { return c.name == name; });
    if (found == controls_.end()) {
        throw RuntimeError(error_number::kNoSuchControl,
                           "the form has no control named " + std::string(name));
    }
    return ControlRef{static_cast<int>(found - controls_.begin())};
}

const std::string& RuntimeCore::nameOf(ControlRef ref) const {
    return control(ref).name;
}

const RuntimeCore::Control& RuntimeCore::control(ControlRef ref) const {
    // With the form and three controls the valid indexes are 0 to 3; an index of 4 throws here
    // instead of reading past the table.
    if (!ref.bound() || static_cast<std::size_t>(ref.index) >= controls_.size()) {
        throw RuntimeError(error_number::kInvalidCall, "the object reference is not bound");
    }
    return controls_[static_cast<std::size_t>(ref.index)];
}

const RuntimeCore::Control& RuntimeCore::control(ControlRef ref, ControlKind kind,
                                                 const char* property) const {
    const Control& found = control(ref);
    // The form's empty kind equals no ControlKind, so a reference to the form is refused here as
    // well.
    if (found.kind != kind) {
        throw RuntimeError(error_number::kInvalidCall, found.name + " has no " + property);
    }
    return found;
}

const RuntimeCore::Control& RuntimeCore::windowed(ControlRef ref) const {
    const Control& found = control(ref);
    // The form has no kind but does have a window, so an empty kind passes.
    if (found.kind && !hasWindow(*found.kind)) {
        throw RuntimeError(error_number::kInvalidCall, found.name + " has no window");
    }
    return found;
}

void RuntimeCore::setText(ControlRef ref, const Cp932& text) {
    (void)windowed(ref);
    showText(ref.index, text);
}

Cp932 RuntimeCore::text(ControlRef ref) const {
    (void)windowed(ref);
    return shownText(ref.index);
}

void RuntimeCore::setEnabled(ControlRef ref, Integer enabled) {
    (void)windowed(ref);
    // Checked before the hook is called, so a wrong value leaves the control as it was.
    requireTruth(enabled);
    showEnabled(ref.index, enabled == kTrue);
}

Integer RuntimeCore::enabled(ControlRef ref) const {
    (void)windowed(ref);
    return shownEnabled(ref.index) ? kTrue : kFalse;
}

void RuntimeCore::setValue(ControlRef ref, Integer value) {
    (void)control(ref, ControlKind::CheckBox, "value");
    if (value < 0 || value > 2) {
        throw RuntimeError(error_number::kInvalidValue,
                           "check box value " + std::to_string(value) + " is not 0, 1 or 2");
    }
    showValue(ref.index, value);
}

Integer RuntimeCore::value(ControlRef ref) const {
    (void)control(ref, ControlKind::CheckBox, "value");
    return shownValue(ref.index);
}

// The form passes whatever its state; a control must be of a kind that takes the focus and be
// enabled at this moment.
bool RuntimeCore::canTakeFocus(int index) const {
    const Control& target = controls_.at(static_cast<std::size_t>(index));
    return !target.kind || (takesFocus(*target.kind) && shownEnabled(index));
}

void RuntimeCore::setFocus(ControlRef ref) {
    (void)control(ref);
    // A target that cannot take the focus is passed over without an error; a bad reference has
    // already thrown.
    if (canTakeFocus(ref.index)) {
        focusOn(ref.index);
    }
}

WindowHandle RuntimeCore::handle(ControlRef ref) const {
    (void)control(ref);
    // Derived from the index alone, so a control keeps its handle: the form has 0x10010, index 1
    // has 0x10020 and index 3 has 0x10040.
    return WindowHandle{kFirstHandle + kHandleStep * static_cast<std::uint32_t>(ref.index)};
}

void RuntimeCore::setTimer(ControlRef ref, Integer on) {
    const Control& timer = control(ref, ControlKind::Timer, "timer");
    requireTruth(on);
    switchTimer(ref.index, on == kTrue);
    if (on == kFalse) {
        // The ticks it raised before and nobody took yet go with it.
        events_.withdraw(timer.name + "_TIMER");
    }
}

void RuntimeCore::sendCommand(ControlRef device, const Cp932& command) {
    (void)control(device, ControlKind::SoundDevice, "sound commands");
    sound_.send(device.index, command);
}

Cp932 RuntimeCore::answer(ControlRef device) const {
    (void)control(device, ControlKind::SoundDevice, "sound commands");
    return sound_.answer(device.index);
}

void RuntimeCore::raise(std::string_view control, std::string_view event) {
    if (!ending_ && !closed_) {
        events_.raise(control, event);
    }
}

void RuntimeCore::deliverEvent() {
    // Goes first, so that a parked error or a closed window stops the program before another event
    // runs.
    throwIfEnding();
    events_.deliverOne();
}

void RuntimeCore::startWallClock(std::function<void()> routine) {
    wallClock_.start(std::move(routine));
    startWallClockTrigger();
}

void RuntimeCore::runWallClockIfDue() {
    // Inside a handler nothing is lost: the routine stays due and runs at a later call.
    if (!events_.inHandler()) {
        wallClock_.runIfDue();
    }
}

void RuntimeCore::userClosed() {
    if (ending_ || closed_) {
        return;
    }
    // Set before END runs, so that events raised from END are dropped and a close arriving during
    // it returns at once.
    closed_ = true;
    stopTimers();
    try {
        // Called directly, because raise refuses events once closed_ is set. It needs the form at
        // the front of the table.
        events_.callNow(controls_.front().name + "_END");
    } catch (...) {
        // Takes whatever END throws, the ProgramEnd of an endProgram call included; throwIfEnding
        // throws it later.
        park(std::current_exception());
    }
    events_.clear();
}

void RuntimeCore::park(std::exception_ptr error) {
    // The first error is kept, and one that comes while it waits is dropped.
    if (!parked_) {
        parked_ = std::move(error);
    }
}

void RuntimeCore::throwIfEnding() {
    if (parked_) {
        // The exchange empties parked_ before the throw, so an error is thrown once. After a close
        // the next call goes on to ProgramEnd.
        std::rethrow_exception(std::exchange(parked_, nullptr));
    }
    if (closed_) {
        throw ProgramEnd{0};
    }
}

void RuntimeCore::endProgram() {
    // Set first, so that a close reported while the window is being shut returns early from
    // userClosed and runs no END.
    ending_ = true;
    stopTimers();
    events_.clear();
    closeWithoutEnd();
    throw ProgramEnd{0};
}

void RuntimeCore::showErrorReport(const RuntimeError& error) {
    ending_ = true;
    stopTimers();
    const std::string report = errorReportText(error);
    // Written before the face presents the report, so the text is on standard error whatever
    // becomes of the window.
    std::fprintf(stderr, "%s\n", report.c_str());
    presentErrorReport(report);
}

}  // namespace zorabo
