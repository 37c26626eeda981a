// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/descriptor.h"

namespace zorabo {

// What the header of a RIFF wave file says about its sound.
struct WaveInfo {
    std::uint16_t formatTag = 0;  // 1 is integer PCM
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;  // bytes a second
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataBytes = 0;

    // How long the sound lasts, in whole milliseconds (rounded down).
    [[nodiscard]] std::int64_t lengthMs() const {
        return static_cast<std::int64_t>(dataBytes) * 1000 / byteRate;
    }
};

// Reads the header of a wave file: the RIFF/WAVE signature, the "fmt " chunk and the size
// of the "data" chunk after it, skipping any other chunk. Only uncompressed sound is taken
// (integer PCM, float, or either in the extensible format), with a byte rate and block size
// that agree with its channels, rate and sample width. Nothing when the bytes are not such
// a file or are truncated, that is, when a chunk it declares reaches past their end.
[[nodiscard]] std::optional<WaveInfo> parseWaveInfo(std::string_view bytes);

// A cue is a short sound; a larger file (8 MiB is about 47 s of CD-quality stereo) is not
// taken, so that nothing of it is read.
inline constexpr std::uintmax_t kCueFileLimit = std::uintmax_t{8} << 20;

// A wave file held open, with its status and header as read from that one descriptor: a
// file put in its place later changes none of them.
struct OpenedWave {
    Descriptor file;
    struct stat status {};
    WaveInfo info;
};

// Opens the named file, which must be a regular wave file of at most kCueFileLimit bytes.
// Opening never waits.
[[nodiscard]] std::optional<OpenedWave> openWave(const std::filesystem::path& file);

// The header of the named file, as openWave() reads it.
[[nodiscard]] std::optional<WaveInfo> readWaveInfo(const std::filesystem::path& file);

}  // namespace zorabo
