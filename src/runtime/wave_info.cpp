/*
 * Decides from the headers alone whether a RIFF/WAVE file describes uncompressed audio with
 * consistent fields, and how long its sample data is. The path overload opens the file, turns away
 * what is not a regular file within the size limit, and hands the rest to the stream overload.
 * That one walks the chunks through a FieldReader whose failure is sticky, so several fields can
 * be read before one check. A format chunk has to come before the data chunk, where the walk ends.
 */
#include "runtime/wave_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <ext/stdio_filebuf.h>

#include <algorithm>
#include <array>
#include <istream>
#include <string>

namespace zorabo {

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr std::uint32_t kFmtMinimumSize = 16;

// Little-endian fields read from a stream whose size is known; every read past that
// size, or failing for any other reason, makes the reader fail for good.
class FieldReader {
  public:
    explicit FieldReader(std::istream& in) : in_(in) {
        in_.seekg(0, std::ios::end);
        const auto end = in_.tellg();
        in_.seekg(0, std::ios::beg);
        // A failed stream gives -1 here; it counts as empty, since the cast would turn it into a
        // huge size.
        size_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
        ok_ = in_.good();
    }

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

    void seek(std::uint64_t offset) {
        if (offset > size_) {
            ok_ = false;
        }
        if (ok_) {
            in_.seekg(static_cast<std::streamoff>(offset));
            ok_ = in_.good();
        }
    }

  private:
    void readBytes(std::streamsize n) {
        // Cleared first, so that a failed read leaves no bytes of the previous field to be taken
        // for a new tag or number.
        bytes_.fill(0);
        if (ok_) {
            ok_ = static_cast<bool>(in_.read(bytes_.data(), n));
        }
    }
    [[nodiscard]] std::uint32_t byte(std::size_t i) const {
        return static_cast<unsigned char>(bytes_[i]);
    }

    std::istream& in_;
    std::uint64_t size_ = 0;
    bool ok_ = false;
    std::array<char, 4> bytes_{};
};

[[nodiscard]] bool uncompressedAndConsistent(const WaveInfo& w) {
    if (w.formatTag != kPcm && w.formatTag != kFloat && w.formatTag != kExtensible) {
        return false;
    }
    if (w.channels == 0 || w.sampleRate == 0 || w.bitsPerSample == 0) {
        return false;
    }
    // Bits round up to whole bytes: two channels of 12 bits take 2 * 2 = 4 bytes a frame, so at
    // 44100 frames a second the byte rate must be 176400.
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

}  // namespace

std::optional<WaveInfo> readWaveInfo(std::istream& in) {
    FieldReader r(in);
    if (r.tag() != "RIFF") {
        return std::nullopt;
    }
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
        // Summed in 64 bits, so a size near the 32-bit maximum cannot wrap round and pass.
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
            if (!r.ok() || !haveFormat || !uncompressedAndConsistent(info)) {
                return std::nullopt;
            }
            return info;
        }
        chunk = body + size + (size & 1u);  // chunks are padded to an even size
        // Clamped because the last chunk's padding byte may be absent. Seeking from the chunk's
        // start also skips whatever a format chunk holds past the 16 bytes read.
        r.seek(std::min(chunk, riffEnd));
    }
    return std::nullopt;
}

std::optional<WaveInfo> readWaveInfo(const std::filesystem::path& file) {
    // Non-blocking, so that opening a pipe without a writer returns at once and the file type
    // check below can refuse it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    // The buffer owns the descriptor from here on and closes it.
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in | std::ios::binary);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) > kCueFileLimit) {
        return std::nullopt;
    }
    std::istream in(&buffer);
    return readWaveInfo(in);
}

}  // namespace zorabo
