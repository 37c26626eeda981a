// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <cstdint>

namespace zorabo {

// A reference to one control of the main form; unbound until start-up binds it.
// Index 0 is the form itself, 1..n the controls in the order of the form description.
struct ControlRef {
    int index = -1;
    [[nodiscard]] bool bound() const { return index >= 0; }
    friend auto operator<=>(const ControlRef&, const ControlRef&) = default;
};

// The system identity of a window; 0 is none.
struct WindowHandle {
    std::uint32_t value = 0;
    friend auto operator<=>(const WindowHandle&, const WindowHandle&) = default;
};

}  // namespace zorabo
