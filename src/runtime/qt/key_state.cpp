// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/key_state.h"

#include <QKeyEvent>
#include <algorithm>

#include "forms/virtual_keys.h"

namespace zorabo {

namespace {
// Where the platform reports no scan code, a key is known by its virtual-key code; these
// sit above every scan code so the two never meet.
constexpr std::uint32_t kNoScanCode = 0x10000;
// A modifier known only from the modifier flags of another key's event.
constexpr std::uint32_t kFromFlags = 0x20000;

std::uint32_t physicalKey(const QKeyEvent& event, int virtualKey) {
    const std::uint32_t scanCode = event.nativeScanCode();
    return scanCode != 0 ? scanCode : kNoScanCode + static_cast<std::uint32_t>(virtualKey);
}
}  // namespace

int virtualKey(int qtKey) {
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return qtKey;
    }
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::kEnter;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return vk::kTab;
        case Qt::Key_Shift:
            return vk::kShift;
        case Qt::Key_Control:
            return vk::kCtrl;
        case Qt::Key_PageUp:
            return vk::kPageUp;
        case Qt::Key_PageDown:
            return vk::kPageDown;
        case Qt::Key_Left:
            return vk::kLeft;
        case Qt::Key_Up:
            return vk::kUp;
        case Qt::Key_Right:
            return vk::kRight;
        case Qt::Key_Down:
            return vk::kDown;
        default:
            return 0;
    }
}

bool KeyState::counts(const Held& held) const {
    return !held.released || held.pressedAs > polledUpTo_ ||
           (held.seenAtLook != 0 && held.seenAtLook == looks_) ||
           clock_.now() - *held.released < kReleaseDelay || heldOver(held);
}

bool KeyState::heldOver(const Held& held) const {
    if (held.virtualKey != vk::kShift && held.virtualKey != vk::kCtrl) {
        return false;
    }
    return std::any_of(held_.begin(), held_.end(), [&](const auto& entry) {
        const Held& other = entry.second;
        return !other.released && other.pressedAs > held.pressedAs &&
               other.pressedAs < held.releasedAs;
    });
}

bool KeyState::cameUpWith(const Held& other, const Held& key) const {
    if (other.releasedAtMs != 0 && key.releasedAtMs != 0) {
        // The window system's clock is 32 bits of milliseconds, and wraps.
        const auto apart = static_cast<std::uint32_t>(key.releasedAtMs - other.releasedAtMs);
        return std::chrono::milliseconds(apart) < kReleaseDelay;
    }
    return counts(other);
}

void KeyState::pollLooks() {
    const Clock::Steady::time_point at = clock_.now();
    ++looks_;
    for (auto& [physical, held] : held_) {
        if (held.released && held.pressedAs > polledUpTo_) {
            releaseAt(held, at, looks_);
        }
    }
    polledUpTo_ = transitions_;
}

bool KeyState::down(int virtualKey) const {
    return std::any_of(held_.begin(), held_.end(), [&](const auto& held) {
        return held.second.virtualKey == virtualKey && counts(held.second);
    });
}

bool KeyState::anyDown() const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const auto& held) { return counts(held.second); });
}

void KeyState::record(const QKeyEvent& event) {
    if (event.isAutoRepeat()) {
        return;
    }
    std::erase_if(held_, [&](const auto& held) { return !counts(held.second); });
    const int key = virtualKey(event.key());
    if (key != vk::kShift && key != vk::kCtrl) {
        followModifier(vk::kShift, event.modifiers().testFlag(Qt::ShiftModifier));
        followModifier(vk::kCtrl, event.modifiers().testFlag(Qt::ControlModifier));
    }
    if (event.type() == QEvent::KeyPress) {
        if (key != 0) {
            press(physicalKey(event, key), key);
        }
        return;
    }
    // A release is matched by the physical key: with Shift held, the key that went down as
    // Tab comes up as Backtab.
    if (const auto held = held_.find(physicalKey(event, key)); held != held_.end()) {
        release(held->second, event.timestamp());
    }
    if (key == vk::kShift || key == vk::kCtrl) {
        held_.erase(kFromFlags + static_cast<std::uint32_t>(key));
    }
}

KeyState::Held KeyState::pressedNow(int virtualKey) {
    Held held;
    held.virtualKey = virtualKey;
    held.pressedAs = ++transitions_;
    return held;
}

void KeyState::press(std::uint32_t physical, int virtualKey) {
    // The same press reaches the filter once for each object it passes through.
    const auto held = held_.find(physical);
    if (held == held_.end() || held->second.released) {
        held_[physical] = pressedNow(virtualKey);
    }
}

void KeyState::release(Held& key, std::uint64_t atMs) {
    if (key.released) {
        return;
    }
    key.releasedAs = ++transitions_;
    key.releasedAtMs = atMs;
    releaseAt(key, clock_.now(), 0);
}

void KeyState::releaseAt(Held& key, Clock::Steady::time_point at, std::uint64_t look) {
    key.released = at;
    key.seenAtLook = look;
    // Keys that were down when this one went down and came up just before it: their
    // releases and this one arrived together.
    for (auto& [physical, other] : held_) {
        if (other.released && other.pressedAs < key.pressedAs && other.releasedAs > key.pressedAs &&
            cameUpWith(other, key)) {
            other.released = at;
            other.releasedAtMs = key.releasedAtMs;
            other.seenAtLook = std::max(other.seenAtLook, look);
        }
    }
}

void KeyState::followModifier(int virtualKey, bool down) {
    if (down) {
        if (!this->down(virtualKey)) {
            held_[kFromFlags + static_cast<std::uint32_t>(virtualKey)] = pressedNow(virtualKey);
        }
        return;
    }
    // Only a modifier still taken for held is corrected; one whose release was seen counts
    // on for its release delay, like any key (Ctrl let go just before Q in a fast Ctrl+Q).
    std::erase_if(held_, [virtualKey](const auto& held) {
        return held.second.virtualKey == virtualKey && !held.second.released;
    });
}

bool KeyState::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        record(static_cast<const QKeyEvent&>(*event));
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zorabo
