// SPDX-License-Identifier: GPL-3.0-or-later
#include "cue_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace zorabo {

namespace {

constexpr double kRate = kCueSampleRate;
constexpr double kAttackSeconds = 0.005;
constexpr double kFadeOutSeconds = 0.06;
constexpr double kSilenceSeconds = 0.25;
constexpr double kPeak = 0.5;  // of full scale: a cue, not an alarm

struct Partial {
    double frequency;
    double amplitude;
    double decaySeconds;  // time for the partial to fall to 1/e
};

struct Note {
    double startSeconds;
    std::vector<Partial> partials;
};

[[nodiscard]] std::size_t frames(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

// A note starts with a short raised-cosine attack so that it does not click.
[[nodiscard]] double attack(double t) {
    return t >= kAttackSeconds ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * t / kAttackSeconds);
}

[[nodiscard]] double noteAt(const Note& note, double t) {
    double sum = 0;
    for (const Partial& p : note.partials) {
        sum += p.amplitude * std::exp(-t / p.decaySeconds) *
               std::sin(2 * std::numbers::pi * p.frequency * t);
    }
    return attack(t) * sum;
}

// The notes over toneSeconds, faded to nothing at its end, scaled to kPeak and followed by
// the silence.
[[nodiscard]] std::vector<std::int16_t> render(const std::vector<Note>& notes, double toneSeconds) {
    const std::size_t toneFrames = frames(toneSeconds);
    const std::size_t fadeFrames = frames(kFadeOutSeconds);
    std::vector<double> tone(toneFrames);
    for (std::size_t i = 0; i < toneFrames; ++i) {
        const double t = i / kRate;
        for (const Note& note : notes) {
            if (t >= note.startSeconds) {
                tone[i] += noteAt(note, t - note.startSeconds);
            }
        }
        const std::size_t left = toneFrames - i;
        if (left <= fadeFrames) {
            tone[i] *= static_cast<double>(left - 1) / static_cast<double>(fadeFrames);
        }
    }
    double loudest = 0;
    for (const double v : tone) {
        loudest = std::max(loudest, std::abs(v));
    }
    std::vector<std::int16_t> samples(toneFrames + frames(kSilenceSeconds));
    for (std::size_t i = 0; i < toneFrames; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(tone[i] / loudest * kPeak * 32767));
    }
    return samples;
}

// A bell: a fundamental and a fainter, quicker-fading inharmonic partial.
[[nodiscard]] std::vector<std::int16_t> pageCue() {
    return render({{0.0, {{880.0, 1.0, 0.09}, {2430.0, 0.35, 0.05}}}}, 0.35);
}

// C, E and G an octave above the bell's, each starting while the one before still sounds.
[[nodiscard]] std::vector<std::int16_t> endCue() {
    auto chimeNote = [](double start, double frequency) {
        return Note{start, {{frequency, 1.0, 0.2}, {2 * frequency, 0.2, 0.1}}};
    };
    return render({chimeNote(0.0, 1046.5), chimeNote(0.15, 1318.5), chimeNote(0.3, 1568.0)}, 0.85);
}

}  // namespace

std::vector<Cue> cues() {
    return {{"DING.WAV", pageCue()}, {"chime.WAV", endCue()}};
}

}  // namespace zorabo
