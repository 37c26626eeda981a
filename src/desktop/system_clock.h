// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"

namespace zorabo {

// The machine's own clocks.
[[nodiscard]] const Clock& systemClock();

}  // namespace zorabo
