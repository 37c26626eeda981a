// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace zorabo {

// A moment on the wall clock: UTC epoch seconds, and the local offset from UTC then.
struct WallTime {
    std::int64_t utcSeconds = 0;
    std::int32_t offsetSeconds = 0;
    friend bool operator==(const WallTime&, const WallTime&) = default;
};

// The system's wall clock now, with the offset of the local time zone.
[[nodiscard]] WallTime systemWallTime();

}  // namespace zorabo
