// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound_server.h"

namespace zorabo::support {

// The sound server this test process plays into, chosen by its first argument before Qt
// starts: PulseAudio ("--null-sink") or PipeWire ("--pipewire") with a null sink, or none
// to be reached (no argument); nullptr where the one asked for is not installed.
[[nodiscard]] SoundServer* serverOfTheRun();

}  // namespace zorabo::support
