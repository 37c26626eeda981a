#pragma once

#include <memory>
#include <string>

#include "runtime/sound_backend.h"
#include "runtime/timed_sound.h"

namespace zorabo {

// Sounds on virtual time: a wave file in the current directory opens when its header is
// sound, and then plays for the length the header gives, silently.
class SimSoundBackend : public SoundBackend {
  public:
    explicit SimSoundBackend(MillisecondClock now) : now_(std::move(now)) {}

    [[nodiscard]] std::unique_ptr<Sound> open(const std::string& fileName) override;

  private:
    MillisecondClock now_;
};

}  // namespace zorabo
