// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/program.h"

namespace zorabo {

// The two cues: the page cue "DING.WAV" as wave1 through MCI1 (DINGOBJ), the end cue
// "chime.WAV" as wave2 through MCI2 (CHIMEOBJ).
void openCues(Program& p);
void playPageCue(Program& p);
void playEndCue(Program& p);
// Stops what still plays and closes every sound, device by device.
void closeCues(Program& p);

}  // namespace zorabo
