// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/sim/sim_sound_backend.h"

#include <filesystem>

#include "platform/wave_info.h"

namespace zorabo {

std::unique_ptr<Sound> SimSoundBackend::open(const std::string& fileName) {
    // No samples are loaded: the sound gets just the header's length and the clock, and a refused
    // header gives null.
    const auto info = readWaveInfo(folder_ / fileName);
    if (!info) {
        return nullptr;
    }
    return std::make_unique<TimedSound>(info->lengthMs(), now_);
}

}  // namespace zorabo
