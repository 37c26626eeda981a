// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/sound_backend.h"

namespace zorabo::bench {

// No sound output: every open fails, as on a machine without the wave files. The sound
// commands then cost nothing but their interpretation.
class SilentSound : public SoundBackend {
  public:
    std::unique_ptr<Sound> open(const std::string&) override { return nullptr; }
};

}  // namespace zorabo::bench
