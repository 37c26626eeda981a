// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace zorabo {

// Whoever plays the user's part against the simulated runtime (the scenario runner). The
// program is only ever blocked inside the runtime's waits; there, when virtual time reaches
// the moment the driver asked for, the runtime hands control to it.
class SimDriver {
  public:
    virtual ~SimDriver() = default;

    // Acts at the current virtual moment (input, checks) and returns the moment, in virtual
    // milliseconds, at which it wants to act next; a moment already past counts as now. To
    // stop a program that is still running it throws an exception of its own, which unwinds
    // through the program to whoever started it.
    [[nodiscard]] virtual std::int64_t resume() = 0;
};

}  // namespace zorabo
