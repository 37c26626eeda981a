// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/core/wall_clock_trigger.h"

namespace zorabo {

// Runs the routine while it is due; running_ turns away a nested call and is reset even after a
// throw.
void WallClockTrigger::runIfDue() {
    if (running_) {
        return;
    }
    running_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};
    while (due_) {
        // Cleared before the call, so that a tick during the routine brings another round.
        due_ = false;
        routine_();
    }
}

}  // namespace zorabo
