// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/sim/sim_runtime.h"

#include <cstdio>

#include "runtime/core/screen_fit.h"
#include "text/unicode.h"

namespace zorabo {

namespace {

constexpr std::int64_t kMsPerDay = 24 * 3600 * 1000;

// Text with no code page 932 form ends the load with an error that carries the name of the form or
// control it belongs to.
Cp932 formText(std::string_view owner, std::string_view utf8) {
    std::optional<Cp932> text = toCp932(utf8);
    if (!text) {
        throw RuntimeError(error_number::kInvalidValue, "text without a code page 932 form",
                           std::string(owner));
    }
    return *std::move(text);
}

}  // namespace

// The sound backend reads `now_` through the lambda at each call, so sounds run on virtual time
// and setClock() does not disturb them.
SimRuntime::SimRuntime(Options options)
    : RuntimeCore(soundBackend_),
      options_(options),
      clockOffsetMs_(std::int64_t{options.launchSecondOfDay} * 1000),
      soundBackend_(options.folder, [this] { return now_; }) {}

void SimRuntime::load(const FormDescription& form, ProcedureTable procedures) {
    // Entries go in as the form first, then its controls in row order, because the show and shown
    // methods index `shown_` directly.
    shown_.clear();
    shown_.push_back({formText(form.name, form.caption)});
    for (const ControlRow& row : form.controls) {
        shown_.push_back({formText(row.name, row.text)});
    }
    // The form's own position is taken as given; only moveForm() fits it to the screen.
    left_ = form.left;
    top_ = form.top;
    formWidth_ = form.outerWidth;
    formHeight_ = form.outerHeight;
    loadControls(form, std::move(procedures));
}

void SimRuntime::showText(int index, const Cp932& text) {
    shown_[static_cast<std::size_t>(index)].text = text;
}

Cp932 SimRuntime::shownText(int index) const {
    return shown_[static_cast<std::size_t>(index)].text;
}

void SimRuntime::showEnabled(int index, bool enabled) {
    shown_[static_cast<std::size_t>(index)].enabled = enabled;
}

bool SimRuntime::shownEnabled(int index) const {
    return shown_[static_cast<std::size_t>(index)].enabled;
}

void SimRuntime::showValue(int index, Integer value) {
    shown_[static_cast<std::size_t>(index)].value = value;
}

Integer SimRuntime::shownValue(int index) const {
    return shown_[static_cast<std::size_t>(index)].value;
}

// While the program is inactive no control has the focus, and the handle is an empty one.
WindowHandle SimRuntime::focusWindow() const {
    return focus_ ? handle(ControlRef{*focus_}) : WindowHandle{};
}

bool SimRuntime::keyDown(int virtualKey) const {
    return keysDown_.contains(virtualKey);
}

void SimRuntime::moveForm(int left, int top) {
    const Position fitted = fitOnScreen({left, top}, formWidth_, formHeight_,
                                        {0, 0, options_.screenWidth, options_.screenHeight});
    left_ = fitted.left;
    top_ = fitted.top;
}

void SimRuntime::showForm() {
    visible_ = true;
    // Showing a form that already has the focus moves nothing, so SETFOCUS is not raised again.
    if (!focus_) {
        moveFocus(kFormIndex);
    }
}

void SimRuntime::sendCommand(ControlRef device, const Cp932& command) {
    // The base runs first: a command that throws is not logged.
    RuntimeCore::sendCommand(device, command);
    soundLog_.push_back(Cp932(nameOf(device) + ":") + command);
}

void SimRuntime::notify(const Cp932& body) {
    // The log keeps every body, even after a withdrawal; only the latest counts as shown.
    notificationLog_.push_back(body);
    shownNotification_ = body;
}

void SimRuntime::withdrawNotification() {
    shownNotification_.reset();
}

Cp932 SimRuntime::timeOfDay() const {
    // The second modulo keeps a negative sum within the day: -1 ms becomes 86,399,999, shown as
    // 23:59:59.
    const std::int64_t ms = ((clockOffsetMs_ + now_) % kMsPerDay + kMsPerDay) % kMsPerDay;
    const auto seconds = static_cast<int>(ms / 1000);
    char text[9];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return Cp932(text);
}

WallTime SimRuntime::wallTime() const {
    // The simulated wall clock's date is 1 January 2025, in UTC: its time of day is the one
    // timeOfDay() shows, so that a scenario's log rows are the same on every run.
    constexpr std::int64_t kFirstDay = 1'735'689'600;
    // Not wrapped at midnight, so the date moves on. Subtracting 999 rounds negative times down:
    // -1 ms gives second -1, not 0.
    const std::int64_t ms = clockOffsetMs_ + now_;
    return {kFirstDay + (ms >= 0 ? ms : ms - 999) / 1000, 0};
}

void SimRuntime::setClock(int secondOfDay) {
    // Only the offset changes: setting 43200 when `now_` is 10,000 gives 43,190,000, and
    // timeOfDay() reads 12:00:00. The date returns to the first day.
    clockOffsetMs_ = std::int64_t{secondOfDay} * 1000 - now_;
}

void SimRuntime::presentErrorReport(const std::string& report) {
    errorReport_ = report;
}

}  // namespace zorabo
