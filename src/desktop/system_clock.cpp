// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/system_clock.h"

#include <QTime>

namespace zorabo {

namespace {

// Serves Steady's time points and the local time of day through one stateless object, shared by
// reference.
class SystemClock final : public Clock {
  public:
    [[nodiscard]] Steady::time_point now() const override { return Steady::now(); }
    [[nodiscard]] std::chrono::milliseconds timeOfDay() const override {
        // Local wall time: 01:00 gives 3,600,000, and it falls back to 0 at midnight.
        return std::chrono::milliseconds(QTime::currentTime().msecsSinceStartOfDay());
    }
};

}  // namespace

const Clock& systemClock() {
    // Built once, on the first call, even when threads race for it.
    static const SystemClock clock;
    return clock;
}

}  // namespace zorabo
