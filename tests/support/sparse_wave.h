// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "wave_file.h"

namespace zorabo {

// A wave file of `totalBytes` (even, at least 44) that is a sound all through, its samples
// a hole in the file: it takes no room on disk however long it is.
inline void writeSparseWave(const std::filesystem::path& file, std::uintmax_t totalBytes) {
    std::string header = waveFileBytes(std::span<const std::int16_t>(), 44100);
    const auto put32 = [&](std::size_t at, std::uintmax_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    put32(4, totalBytes - 8);    // size of the RIFF chunk
    put32(40, totalBytes - 44);  // size of the data chunk
    std::ofstream(file, std::ios::binary | std::ios::trunc) << header;
    std::filesystem::resize_file(file, totalBytes);
}

}  // namespace zorabo
