#include "runtime/sim/sim_runtime.h"

#include <cstdio>
#include <iostream>

#include "runtime/error_report.h"
#include "runtime/screen_fit.h"
#include "text/unicode.h"

namespace zorabo {

namespace {

constexpr std::uint32_t kFirstHandle = 0x10010;
constexpr std::uint32_t kHandleStep = 0x10;
constexpr std::int64_t kMsPerDay = 24 * 3600 * 1000;

Cp932 formText(std::string_view owner, std::string_view utf8) {
    std::optional<Cp932> text = toCp932(utf8);
    if (!text) {
        throw RuntimeError(error_number::kInvalidValue, "text without a code page 932 form",
                           std::string(owner));
    }
    return *std::move(text);
}

bool isTruth(Integer value) {
    return value == kTrue || value == kFalse;
}

}  // namespace

SimRuntime::SimRuntime(Options options)
    : options_(options),
      clockOffsetMs_(std::int64_t{options.launchSecondOfDay} * 1000),
      soundBackend_([this] { return now_; }),
      sound_(soundBackend_) {}

void SimRuntime::load(const FormDescription& form, ProcedureTable procedures) {
    controls_.clear();
    controls_.push_back({std::string(form.name), std::nullopt, formText(form.name, form.caption)});
    for (const ControlRow& row : form.controls) {
        controls_.push_back({std::string(row.name), row.kind, formText(row.name, row.text)});
    }
    left_ = form.left;
    top_ = form.top;
    formWidth_ = form.outerWidth;
    formHeight_ = form.outerHeight;
    events_.setProcedures(std::move(procedures));
    events_.raise(form.name, "START");
}

ControlRef SimRuntime::find(std::string_view name) const {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].name == name) {
            return ControlRef{static_cast<int>(i)};
        }
    }
    throw RuntimeError(error_number::kNoSuchControl, "no control named " + std::string(name));
}

const std::string& SimRuntime::nameOf(ControlRef ref) const {
    return control(ref).name;
}

const SimRuntime::Control& SimRuntime::control(ControlRef ref) const {
    if (!ref.bound() || static_cast<std::size_t>(ref.index) >= controls_.size()) {
        throw RuntimeError(error_number::kInvalidCall, "reference not bound to a control");
    }
    return controls_[static_cast<std::size_t>(ref.index)];
}

SimRuntime::Control& SimRuntime::control(ControlRef ref) {
    return const_cast<Control&>(std::as_const(*this).control(ref));
}

const SimRuntime::Control& SimRuntime::control(ControlRef ref, ControlKind kind) const {
    const Control& found = control(ref);
    if (found.kind != kind) {
        throw RuntimeError(error_number::kInvalidCall, found.name + " has no such property");
    }
    return found;
}

SimRuntime::Control& SimRuntime::control(ControlRef ref, ControlKind kind) {
    return const_cast<Control&>(std::as_const(*this).control(ref, kind));
}

void SimRuntime::setText(ControlRef ref, const Cp932& text) {
    control(ref).text = text;
}

Cp932 SimRuntime::text(ControlRef ref) const {
    return control(ref).text;
}

void SimRuntime::setEnabled(ControlRef ref, Integer enabled) {
    Control& target = control(ref);
    if (!isTruth(enabled)) {
        throw RuntimeError(error_number::kInvalidValue, "enabled must be -1 or 0");
    }
    target.enabled = enabled;
}

Integer SimRuntime::enabled(ControlRef ref) const {
    return control(ref).enabled;
}

void SimRuntime::setValue(ControlRef ref, Integer value) {
    Control& box = control(ref, ControlKind::CheckBox);
    if (value < 0 || value > 2) {
        throw RuntimeError(error_number::kInvalidValue, "check value must be 0, 1 or 2");
    }
    box.value = value;
}

Integer SimRuntime::value(ControlRef ref) const {
    return control(ref, ControlKind::CheckBox).value;
}

WindowHandle SimRuntime::handle(ControlRef ref) const {
    (void)control(ref);
    return WindowHandle{kFirstHandle + kHandleStep * static_cast<std::uint32_t>(ref.index)};
}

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
    if (!focus_) {
        moveFocus(kFormIndex);
    }
}

void SimRuntime::sendCommand(ControlRef ref, const Cp932& command) {
    const Control& device = control(ref, ControlKind::SoundDevice);
    soundLog_.push_back(Cp932(device.name + ":") + command);
    sound_.send(ref.index, command);
}

Cp932 SimRuntime::answer(ControlRef ref) const {
    (void)control(ref, ControlKind::SoundDevice);
    return sound_.answer(ref.index);
}

Cp932 SimRuntime::timeOfDay() const {
    const std::int64_t ms = ((clockOffsetMs_ + now_) % kMsPerDay + kMsPerDay) % kMsPerDay;
    const auto seconds = static_cast<int>(ms / 1000);
    char text[9];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return Cp932(text);
}

void SimRuntime::setClock(int secondOfDay) {
    clockOffsetMs_ = std::int64_t{secondOfDay} * 1000 - now_;
}

void SimRuntime::showErrorReport(const RuntimeError& error) {
    errorReport_ = errorReportText(error);
    std::cerr << *errorReport_ << '\n';
}

}  // namespace zorabo
