// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace zorabo {

// The value kinds of the program's state.
using Integer = std::int16_t;  // 16-bit signed whole number
using Float = float;           // single precision

// Truth values are Integers; a test compares with kTrue exactly.
inline constexpr Integer kTrue = -1;
inline constexpr Integer kFalse = 0;

// Rounds to the nearest whole number, a value exactly halfway going to the even neighbour.
[[nodiscard]] double roundHalfEven(double value);

// Stores a result into an Integer: rounded half to even; outside -32768..32767 (or not a
// number) it is the runtime's overflow error.
[[nodiscard]] Integer toInteger(double value);

}  // namespace zorabo
