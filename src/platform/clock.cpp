// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

namespace zorabo {

// The returned function reads the clock through a reference, so the clock must outlive it.
MillisecondClock millisecondsOf(const Clock& clock) {
    return [&clock] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch())
            .count();
    };
}

}  // namespace zorabo
