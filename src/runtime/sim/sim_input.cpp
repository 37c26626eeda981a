// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard focus as a real window moves it, and what the user does with the mouse and
// the keyboard.
#include <algorithm>
#include <iterator>

#include "runtime/sim/sim_runtime.h"

namespace zorabo {

namespace {

constexpr std::size_t kEntryFieldLimit = 32767;  // characters

// The longest start of the text that holds at most `limit` characters.
Cp932 limitCharacters(const Cp932& text, std::size_t limit) {
    const std::string& bytes = text.bytes();
    std::size_t end = 0;
    for (std::size_t count = 0; end < bytes.size() && count < limit; ++count) {
        const bool doubleByte =
            isLeadByte(static_cast<unsigned char>(bytes[end])) && end + 1 < bytes.size();
        end += doubleByte ? 2 : 1;
    }
    return Cp932(bytes.substr(0, end));
}

}  // namespace

std::optional<ControlRef> SimRuntime::focusOwner() const {
    if (!focus_) {
        return std::nullopt;
    }
    return ControlRef{*focus_};
}

// The focus goes to `index` (none: the program is no longer active). An entry field that
// loses it raises KILLFOCUS, and the form itself receiving it raises SETFOCUS.
void SimRuntime::moveFocus(std::optional<int> index) {
    if (focus_ == index) {
        return;
    }
    if (focus_) {
        const Control& losing = controls()[static_cast<std::size_t>(*focus_)];
        if (losing.kind == ControlKind::EntryField) {
            raise(losing.name, "KILLFOCUS");
        }
    }
    focus_ = index;
    if (focus_ == kFormIndex) {
        raise(controls()[kFormIndex].name, "SETFOCUS");
    }
}

void SimRuntime::focusOn(int index) {
    // While the program is inactive it cannot take the focus back by itself.
    if (focus_) {
        moveFocus(index);
    }
}

void SimRuntime::click(ControlRef ref) {
    const Control& target = control(ref);
    if (!visible_) {
        return;
    }
    // A click on an inactive window activates it first: the form itself takes the focus.
    activate();
    if (!target.kind || !canTakeFocus(ref.index)) {
        return;
    }
    moveFocus(ref.index);
    if (target.kind == ControlKind::CheckBox) {
        Shown& box = shown_[static_cast<std::size_t>(ref.index)];
        box.value = box.value == 1 ? 0 : 1;
    }
    if (target.kind == ControlKind::PushButton || target.kind == ControlKind::CheckBox) {
        raise(target.name, "ON");
    }
}

void SimRuntime::enterText(ControlRef ref, Cp932 text) {
    if (control(ref).kind != ControlKind::EntryField) {
        throw RuntimeError(error_number::kInvalidCall, nameOf(ref) + " takes no typing");
    }
    if (!visible_ || !canTakeFocus(ref.index)) {
        return;
    }
    click(ref);
    shown_[static_cast<std::size_t>(ref.index)].text = limitCharacters(text, kEntryFieldLimit);
}

void SimRuntime::type(ControlRef field, const Cp932& typed) {
    std::string digits;
    std::copy_if(typed.bytes().begin(), typed.bytes().end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    enterText(field, Cp932(std::move(digits)));
}

void SimRuntime::paste(ControlRef field, const Cp932& pasted) {
    enterText(field, pasted);
}

void SimRuntime::dragForm(int left, int top) {
    left_ = left;
    top_ = top;
}

void SimRuntime::deactivate() {
    moveFocus(std::nullopt);
}

void SimRuntime::activate() {
    if (visible_ && !focus_) {
        moveFocus(kFormIndex);
    }
}

void SimRuntime::invokeNotification() {
    if (shownNotification_) {
        shownNotification_.reset();
        activate();
    }
}

}  // namespace zorabo
