// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorabo {

// The two sound cues of the timer, synthesised: mono, 16-bit, 44.1 kHz wave files, each
// ending in a quarter second of silence because some players cut a sound's last moments.
inline constexpr std::uint32_t kCueSampleRate = 44100;

struct Cue {
    std::string fileName;  // as the program opens it
    std::vector<std::int16_t> samples;
};

// The page cue "DING.WAV", a soft bell, and the end cue "chime.WAV", three rising notes.
[[nodiscard]] std::vector<Cue> cues();

}  // namespace zorabo
