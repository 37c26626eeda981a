// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wave_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <utility>

namespace zorabo {

namespace {

// Checks and reads wave headers from memory or from an open file through one chunk walk. Each
// source supplies its size and a read-at-offset function to a reader, which does the bounds checks
// and remembers the first failure. The walk can therefore read several fields in a row and test
// for failure afterwards. It ends at the "data" chunk, whose size is taken without reading the
// sound itself.
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr std::uint32_t kFmtMinimumSize = 16;

// Reads `into.size()` bytes at an offset; false when they cannot all be read.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<char> into)>;

// Little-endian fields read in turn from bytes whose number is known; every read past
// that number, or failing for any other reason, makes the reader fail for good.
class FieldReader {
  public:
    FieldReader(std::uint64_t size, ReadAt readAt) : size_(size), readAt_(std::move(readAt)) {}

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] std::uint64_t size() const { return size_; }

    [[nodiscard]] std::string tag() {
        readBytes(4);
        return {bytes_.data(), 4};
    }
    [[nodiscard]] std::uint16_t u16() {
        readBytes(2);
        return static_cast<std::uint16_t>(byte(0) | byte(1) << 8);
    }
    [[nodiscard]] std::uint32_t u32() {
        readBytes(4);
        return byte(0) | byte(1) << 8 | byte(2) << 16 | static_cast<std::uint32_t>(byte(3)) << 24;
    }

    // An offset equal to the size is allowed; only a read from there fails.
    void seek(std::uint64_t offset) {
        if (offset > size_) {
            ok_ = false;
        }
        position_ = offset;
    }

  private:
    void readBytes(std::size_t n) {
        // Cleared first, so that a read refused by the bounds check yields zeros rather than the
        // previous field's bytes.
        bytes_.fill(0);
        // The min keeps the unsigned subtraction from wrapping once the position is past the end.
        // With size 10 and position 8, a read of 4 fails because only 2 remain.
        ok_ = ok_ && n <= size_ - std::min(position_, size_) &&
              readAt_(position_, std::span(bytes_).first(n));
        position_ += n;
    }
    [[nodiscard]] std::uint32_t byte(std::size_t i) const {
        // Through unsigned char, since a signed char of 0x80 would widen to 0xFFFFFF80 and spoil
        // the bits joined to it.
        return static_cast<unsigned char>(bytes_[i]);
    }

    std::uint64_t size_;
    ReadAt readAt_;
    std::uint64_t position_ = 0;
    bool ok_ = true;
    std::array<char, 4> bytes_{};
};

[[nodiscard]] bool uncompressedAndConsistent(const WaveInfo& w) {
    if (w.formatTag != kPcm && w.formatTag != kFloat && w.formatTag != kExtensible) {
        return false;
    }
    if (w.channels == 0 || w.sampleRate == 0 || w.bitsPerSample == 0) {
        return false;
    }
    // Sample widths round up to whole bytes: 12 bits take 2, so stereo needs a block of 4, and
    // 44100 frames a second then need a byte rate of 176400. The zero checks above make an
    // accepted byte rate nonzero, which lengthMs() relies on as its divisor.
    const std::uint64_t frameBytes = std::uint64_t{w.channels} * ((w.bitsPerSample + 7u) / 8u);
    return w.blockAlign == frameBytes && w.byteRate == std::uint64_t{w.sampleRate} * w.blockAlign;
}

void readFormat(FieldReader& r, WaveInfo& w) {
    w.formatTag = r.u16();
    w.channels = r.u16();
    w.sampleRate = r.u32();
    w.byteRate = r.u32();
    w.blockAlign = r.u16();
    w.bitsPerSample = r.u16();
}

std::optional<WaveInfo> readWaveInfo(FieldReader& r) {
    if (r.tag() != "RIFF") {
        return std::nullopt;
    }
    // The stored size leaves out the 8 bytes of tag and size before it.
    const std::uint64_t riffEnd = std::uint64_t{r.u32()} + 8;
    if (r.tag() != "WAVE" || riffEnd > r.size()) {
        return std::nullopt;
    }
    WaveInfo info;
    bool haveFormat = false;
    std::uint64_t chunk = 12;
    while (r.ok() && chunk + 8 <= riffEnd) {
        const std::string id = r.tag();
        const std::uint32_t size = r.u32();
        const std::uint64_t body = chunk + 8;
        if (body + size > riffEnd) {
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < kFmtMinimumSize) {
                return std::nullopt;
            }
            readFormat(r, info);
            haveFormat = true;
        } else if (id == "data") {
            info.dataBytes = size;
            // The format must come before the data, and a failed read of any field is caught here.
            if (!r.ok() || !haveFormat || !uncompressedAndConsistent(info)) {
                return std::nullopt;
            }
            return info;
        }
        // A body of 5 bytes at offset 20 puts the next chunk at 26.
        chunk = body + size + (size & 1u);  // chunks are padded to an even size
        // The seek also passes format bytes beyond the 16 read. The min lets a last odd chunk lack
        // its padding byte without failing the reader.
        r.seek(std::min(chunk, riffEnd));
    }
    return std::nullopt;
}

}  // namespace

std::optional<WaveInfo> parseWaveInfo(std::string_view bytes) {
    FieldReader r(bytes.size(), [bytes](std::uint64_t offset, std::span<char> into) {
        // The reader has already checked the range, so the copy always fills `into`.
        bytes.copy(into.data(), into.size(), offset);
        return true;
    });
    return readWaveInfo(r);
}

std::optional<OpenedWave> openWave(const std::filesystem::path& file) {
    OpenedWave wave;
    wave.file.reset(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    const int fd = wave.file.get();
    if (!wave.file.valid() || ::fstat(fd, &wave.status) != 0 || !S_ISREG(wave.status.st_mode) ||
        static_cast<std::uintmax_t>(wave.status.st_size) > kCueFileLimit) {
        return std::nullopt;
    }
    FieldReader r(static_cast<std::uint64_t>(wave.status.st_size),
                  [fd](std::uint64_t offset, std::span<char> into) {
                      // pread leaves the descriptor's own offset alone, and a short read counts as
                      // a failure.
                      return ::pread(fd, into.data(), into.size(), static_cast<off_t>(offset)) ==
                             static_cast<ssize_t>(into.size());
                  });
    const auto info = readWaveInfo(r);
    if (!info) {
        return std::nullopt;
    }
    wave.info = *info;
    return wave;
}

std::optional<WaveInfo> readWaveInfo(const std::filesystem::path& file) {
    const auto wave = openWave(file);
    return wave ? std::optional(wave->info) : std::nullopt;
}

}  // namespace zorabo
