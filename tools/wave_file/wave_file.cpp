// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave_file.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace zorabo {

namespace {

// Builds a complete wave file in memory, a 44-byte header followed by the samples, and writes it
// out in one go. Numbers are emitted byte by byte, low byte first, so the result does not depend
// on the host's byte order. Silence takes the same path with zero samples.
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr std::uint32_t kFmtSize = 16;
constexpr std::uint32_t kHeaderSize = 44;  // RIFF header, "fmt " chunk, "data" chunk header

// 8000 frames of 2 bytes a second: every whole millisecond is a whole number of frames.
constexpr std::uint32_t kSilenceRate = 8000;

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

std::string waveFileBytes(std::span<const std::int16_t> samples, std::uint32_t sampleRate) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * kBlockAlign);
    std::string out;
    out.reserve(kHeaderSize + dataSize);
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field, 8 bytes: three samples give 44 - 8 + 6
    // = 42.
    put32(out, kHeaderSize - 8 + dataSize);
    out += "WAVE";
    out += "fmt ";
    put32(out, kFmtSize);
    put16(out, kPcm);
    put16(out, kChannels);
    put32(out, sampleRate);
    put32(out, sampleRate * kBlockAlign);
    put16(out, kBlockAlign);
    put16(out, kBitsPerSample);
    out += "data";
    put32(out, dataSize);
    for (const std::int16_t s : samples) {
        // The cast keeps the bit pattern, so -2 becomes 0xFFFE and is stored as FE FF.
        put16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

void writeWave(const std::filesystem::path& file, std::span<const std::int16_t> samples,
               std::uint32_t sampleRate) {
    const std::string bytes = waveFileBytes(samples, sampleRate);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer first, so the single check below covers failures to open, write
    // and flush.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write the wave file " + file.string());
    }
}

void writeSilentWave(const std::filesystem::path& file, int ms) {
    if (ms < 0) {
        throw std::invalid_argument("a sound cannot last a negative time");
    }
    // Widened before multiplying, and divided last: 250 ms gives 250 * 8000 / 1000 = 2000 zeroed
    // samples. Zero ms gives a file with only the header.
    const std::vector<std::int16_t> silence(static_cast<std::size_t>(ms) * kSilenceRate / 1000);
    writeWave(file, silence, kSilenceRate);
}

}  // namespace zorabo
