// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sound_backend.h"
#include "platform/timed_sound.h"

namespace zorabo {

// Sounds on virtual time: a wave file in the folder given opens when its header is sound,
// and then plays for the length the header gives, silently.
class SimSoundBackend : public SoundBackend {
  public:
    SimSoundBackend(std::filesystem::path folder, MillisecondClock now)
        : folder_(std::move(folder)), now_(std::move(now)) {}

    [[nodiscard]] std::unique_ptr<Sound> open(const std::string& fileName) override;

  private:
    std::filesystem::path folder_;
    MillisecondClock now_;
};

}  // namespace zorabo
