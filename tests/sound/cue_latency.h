// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

// How soon a sound server of the test's own acts on a cue, as the recorder hears it: a cue
// asked for (or due at its page turn) is heard, and one stopped or closed falls silent,
// within this. The tests held to it run one at a time (ctest's resource lock
// sound_latency); every other sound test proves what it proves without it.
inline constexpr int kLatencyMs = 150;

}  // namespace zorabo
