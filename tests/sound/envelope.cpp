// SPDX-License-Identifier: GPL-3.0-or-later
#include "envelope.h"

#include <cmath>
#include <sstream>

namespace zorabo {

std::vector<double> windowLevels(std::span<const std::int16_t> samples, int rate) {
    // At 48000 Hz a window is 480 samples. The rate must be at least 100 for a window to hold one;
    // samples left over at the end are not measured.
    const std::size_t window = static_cast<std::size_t>(rate) * kWindowMs / 1000;
    std::vector<double> levels;
    for (std::size_t start = 0; start + window <= samples.size(); start += window) {
        double energy = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            const double s = samples[i] / 32768.0;
            energy += s * s;
        }
        const double rms = std::sqrt(energy / static_cast<double>(window));
        // The floor matches the limit, as an rms of 1e-6 is -120 dB, and keeps digital silence
        // away from log10(0).
        levels.push_back(rms < 1e-6 ? -120.0 : 20 * std::log10(rms));
    }
    return levels;
}

std::vector<Burst> bursts(std::span<const std::int16_t> samples, int rate, double thresholdDb,
                          int bridgeMs) {
    std::vector<Burst> found;
    const std::vector<double> levels = windowLevels(samples, rate);
    for (std::size_t w = 0; w < levels.size(); ++w) {
        if (levels[w] <= thresholdDb) {
            continue;
        }
        const int startMs = static_cast<int>(w) * kWindowMs;
        const int endMs = startMs + kWindowMs;
        // With a bridge of 60, a burst ending at 100 ms is extended by a window starting at 150,
        // but one starting at 160 opens a new burst.
        if (!found.empty() && startMs - found.back().endMs < bridgeMs) {
            found.back().endMs = endMs;
        } else {
            found.push_back({startMs, endMs});
        }
    }
    return found;
}

std::string describe(const std::vector<Burst>& found) {
    std::ostringstream out;
    for (const Burst& b : found) {
        out << (out.tellp() > 0 ? " " : "") << '[' << b.startMs << '-' << b.endMs << ']';
    }
    return found.empty() ? "silence" : out.str();
}

}  // namespace zorabo
