// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/sound_backend.h"

namespace zorabo {

// Milliseconds on some steady clock.
using MillisecondClock = std::function<std::int64_t()>;

// A sound that plays for its length from the moment it is started, by the clock given:
// the length comes from the wave file, never from what an output device reports.
class TimedSound : public Sound {
  public:
    TimedSound(std::int64_t lengthMs, MillisecondClock now)
        : lengthMs_(lengthMs), now_(std::move(now)) {}

    void playFromStart() override { endMs_ = now_() + lengthMs_; }
    [[nodiscard]] bool playing() const override { return endMs_ && now_() < *endMs_; }
    void stop() override { endMs_.reset(); }

  private:
    std::int64_t lengthMs_;
    MillisecondClock now_;
    std::optional<std::int64_t> endMs_;
};

}  // namespace zorabo
