// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zorabo {

// A stretch of a recording where something sounds, in milliseconds from its start,
// measured in windows of 10 ms.
struct Burst {
    int startMs = 0;
    int endMs = 0;
    [[nodiscard]] int lengthMs() const { return endMs - startMs; }
};

inline constexpr int kWindowMs = 10;

// The loudness of each 10 ms window, in dB of full scale (very quiet windows: -120).
[[nodiscard]] std::vector<double> windowLevels(std::span<const std::int16_t> samples, int rate);

// The bursts of a recording: runs of windows louder than thresholdDb, where quieter gaps
// shorter than bridgeMs do not split a burst.
[[nodiscard]] std::vector<Burst> bursts(std::span<const std::int16_t> samples, int rate,
                                        double thresholdDb = -50, int bridgeMs = 60);

// "[120-470] [2120-2990]", for failure messages.
[[nodiscard]] std::string describe(const std::vector<Burst>& found);

}  // namespace zorabo
