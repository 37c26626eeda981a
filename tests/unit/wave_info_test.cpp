// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wave_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "scratch_folder.h"
#include "sparse_wave.h"
#include "wave_file.h"

namespace zorabo {
namespace {

// Builds WAVE files in memory and on disk, and checks which of them the header reader accepts and
// what it reports. The builders nest: le16 and le32 give the numbers, chunk puts an id and a size
// before a body, fmt and data make the two required chunks, and riff wraps the result. Files to be
// refused come mostly from altering one that is accepted, so the default format has to agree with
// itself. The tests on disk write into a scratch folder and read back through readWaveInfo.
std::string le16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// Low half first: 0x00010002 becomes the bytes 02 00 01 00.
std::string le32(std::uint32_t v) {
    return le16(static_cast<std::uint16_t>(v & 0xFFFF)) + le16(static_cast<std::uint16_t>(v >> 16));
}

// The size field leaves out the pad byte. The body "odd" is stored with size 3 but fills 4 bytes,
// which keeps the next chunk at an even offset.
std::string chunk(const std::string& id, const std::string& body) {
    std::string padded = body;
    if (body.size() % 2 == 1) {
        padded += '\0';
    }
    return id + le32(static_cast<std::uint32_t>(body.size())) + padded;
}

// The defaults are 16-bit mono, and the fields depend on each other: blockAlign is 1 * 16 / 8 = 2
// and byteRate is 44100 * 2 = 88200. A test that changes one must change the others to match,
// unless the mismatch is what it tests.
struct Format {
    std::uint16_t tag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint32_t byteRate = 88200;
    std::uint16_t blockAlign = 2;
    std::uint16_t bits = 16;
};

std::string fmt(const Format& f) {
    return chunk("fmt ", le16(f.tag) + le16(f.channels) + le32(f.rate) + le32(f.byteRate) +
                             le16(f.blockAlign) + le16(f.bits));
}

// The size counts "WAVE" and the chunks but not the first eight bytes. With fmt({}) and data(100)
// that is 4 + 24 + 108 = 136, in a file of 144 bytes.
std::string riff(const std::string& chunks) {
    return "RIFF" + le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

std::string data(std::size_t bytes) {
    return chunk("data", std::string(bytes, '\x01'));
}

std::optional<WaveInfo> read(const std::string& bytes) {
    return parseWaveInfo(bytes);
}

TEST(WaveInfo, ReadsFormatAndLengthOfCanonicalFile) {
    const auto info = read(riff(fmt({}) + data(44100)));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->formatTag, 1);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sampleRate, 44100u);
    EXPECT_EQ(info->byteRate, 88200u);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_EQ(info->dataBytes, 44100u);
    EXPECT_EQ(info->lengthMs(), 500);
}

TEST(WaveInfo, LengthIsRoundedDown) {
    // 88198 bytes at 88200 a second last 999.98 ms. The empty data chunk on the next line is still
    // a wave, of length 0.
    EXPECT_EQ(read(riff(fmt({}) + data(88198)))->lengthMs(), 999);
    EXPECT_EQ(read(riff(fmt({}) + data(0)))->lengthMs(), 0);
}

TEST(WaveInfo, SkipsOtherChunksIncludingOddSizedOnes) {
    const std::string list = chunk("LIST", "INFO" + chunk("ISFT", "zorab"));
    const std::string junk = chunk("JUNK", "odd");  // padded to an even size
    // The odd-sized JUNK stands right before data, so a reader that forgot the pad byte would look
    // for the data chunk one byte too early.
    const auto info = read(riff(list + fmt({}) + junk + data(8820) + chunk("cue ", "xx")));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lengthMs(), 100);
}

TEST(WaveInfo, TakesStereoFloatAndExtensibleFormats) {
    const Format stereo{.channels = 2, .byteRate = 176400, .blockAlign = 4};
    const Format floats{.tag = 3, .byteRate = 176400, .blockAlign = 4, .bits = 32};
    // substr(8) drops the chunk's id and size and keeps its 16-byte body. With the 22 and the 22
    // bytes it announces the body grows to 40 bytes, and chunk() below gives it a new header.
    std::string extensible = fmt({.tag = 0xFFFE}).substr(8) + le16(22) + std::string(22, '\0');
    for (const std::string& format : {fmt(stereo), fmt(floats), chunk("fmt ", extensible)}) {
        const auto info = read(riff(format + data(17640)));
        ASSERT_TRUE(info);
        // 17640 bytes last 200 ms at 88200 bytes a second and 100 ms at 176400.
        EXPECT_EQ(info->lengthMs(), info->byteRate == 88200 ? 200 : 100);
    }
}

TEST(WaveInfo, IgnoresBytesAfterTheRiffChunk) {
    EXPECT_TRUE(read(riff(fmt({}) + data(100)) + "trailing junk"));
}

TEST(WaveInfo, RejectsWhatIsNotAnUncompressedWaveFile) {
    // The cuts below rely on its layout: size at offset 4, "WAVE" at 8, first chunk at 12.
    const std::string good = riff(fmt({}) + data(100));
    std::string riffTooLong = good;
    // The size field now claims two bytes more than the file has. Its low byte goes from 136 to
    // 138, so no carry is needed.
    riffTooLong[4] = static_cast<char>(riffTooLong[4] + 2);
    // In "block size disagrees" the byte rate does fit the block size, 44100 * 4 = 176400; only
    // comparing the block size with channels and bits, which give 2, shows the error.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "this is not a wave file at all, just a line of text\n"},
        {"big-endian RIFX", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"header only", good.substr(0, 12)},
        {"riff size beyond the file", riffTooLong},
        {"data cut short", good.substr(0, good.size() - 1)},
        {"no data chunk", riff(fmt({}))},
        {"no fmt chunk", riff(data(100))},
        {"data before fmt", riff(data(100) + fmt({}))},
        {"fmt too small", riff(chunk("fmt ", fmt({}).substr(8, 14)) + data(100))},
        {"chunk size beyond riff", riff(fmt({}) + "data" + le32(200) + std::string(100, 'x'))},
        {"compressed (ADPCM)", riff(fmt({.tag = 2}) + data(100))},
        {"no channels", riff(fmt({.channels = 0}) + data(100))},
        {"no sample rate", riff(fmt({.rate = 0, .byteRate = 0}) + data(100))},
        {"byte rate zero", riff(fmt({.byteRate = 0}) + data(100))},
        {"byte rate disagrees", riff(fmt({.byteRate = 44100}) + data(100))},
        {"block size disagrees", riff(fmt({.byteRate = 176400, .blockAlign = 4}) + data(100))},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(read(c.bytes)) << c.what;
    }
}

class WaveFileOnDisk : public ::testing::Test {
  protected:
    ScratchFolder folder{"zorabo-wave"};
};

TEST_F(WaveFileOnDisk, SilentWaveLastsExactlyAsLongAsAsked) {
    for (const int ms : {0, 1, 299, 900, 65000}) {
        writeSilentWave(folder / "s.wav", ms);
        const auto info = readWaveInfo(folder / "s.wav");
        ASSERT_TRUE(info) << ms;
        // lengthMs() rounds down, so a file even slightly shorter than asked would read as one
        // millisecond less.
        EXPECT_EQ(info->lengthMs(), ms);
    }
    EXPECT_THROW(writeSilentWave(folder / "s.wav", -1), std::invalid_argument);
}

TEST(WaveFile, WrittenSamplesAreLittleEndianAfterA44ByteHeader) {
    const std::int16_t samples[] = {1, -2, 0x1234};
    const std::string bytes = waveFileBytes(samples, 22050);
    EXPECT_EQ(bytes.size(), 44u + 6u);
    // The explicit length is needed because the second byte is zero and would otherwise end the
    // string. -2 is stored as FE FF.
    EXPECT_EQ(bytes.substr(44), std::string("\x01\x00\xFE\xFF\x34\x12", 6));
    const auto info = read(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 22050u);
    EXPECT_EQ(info->dataBytes, 6u);
}

TEST_F(WaveFileOnDisk, AFileLargerThanACueIsNoWave) {
    // The limit itself is still allowed; two bytes more, tried below, are not.
    writeSparseWave(folder / "limit.wav", kCueFileLimit);
    const auto info = readWaveInfo(folder / "limit.wav");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->dataBytes, kCueFileLimit - 44);
    for (const std::uintmax_t size : {kCueFileLimit + 2, std::uintmax_t{400} << 20}) {
        writeSparseWave(folder / "big.wav", size);
        EXPECT_FALSE(readWaveInfo(folder / "big.wav")) << size;
    }
}

TEST_F(WaveFileOnDisk, MissingFileOrFolderIsNoWave) {
    EXPECT_FALSE(readWaveInfo(folder / "absent.wav"));
    EXPECT_FALSE(readWaveInfo(folder.path()));
    // A FIFO is refused at once: nothing waits for a writer.
    ASSERT_EQ(::mkfifo((folder / "fifo.wav").c_str(), 0644), 0);
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so a reader
    // that did so would hang this test.
    EXPECT_FALSE(readWaveInfo(folder / "fifo.wav"));
    // The writer does not create missing parent folders, and it throws where the reader returns an
    // empty result.
    EXPECT_THROW(writeSilentWave(folder / "no" / "such" / "folder.wav", 10), std::runtime_error);
}

}  // namespace
}  // namespace zorabo
