// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace zorabo {

// Bookkeeping of the once-a-second trigger of the wall-clock routine: a tick marks the
// routine due; it runs at the next processing point outside any handler, never inside
// itself. A tick while it is due adds nothing.
class WallClockTrigger {
  public:
    void start(std::function<void()> routine) { routine_ = std::move(routine); }
    [[nodiscard]] bool started() const { return static_cast<bool>(routine_); }

    void tick() {
        if (routine_) {
            due_ = true;
        }
    }

    // Runs the routine if it is due and not already running.
    void runIfDue();

  private:
    std::function<void()> routine_;
    bool due_ = false;
    bool running_ = false;
};

}  // namespace zorabo
