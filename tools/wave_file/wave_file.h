// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace zorabo {

// Mono 16-bit PCM samples as the bytes of a wave file.
[[nodiscard]] std::string waveFileBytes(std::span<const std::int16_t> samples,
                                        std::uint32_t sampleRate);

// Writes those bytes to a file; std::runtime_error when it cannot be written.
void writeWave(const std::filesystem::path& file, std::span<const std::int16_t> samples,
               std::uint32_t sampleRate);

// A wave file of silence whose sound lasts exactly ms milliseconds (ms >= 0).
void writeSilentWave(const std::filesystem::path& file, int ms);

}  // namespace zorabo
