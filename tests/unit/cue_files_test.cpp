// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cue_synthesis.h"
#include "platform/wave_info.h"
#include "wave_file.h"

namespace zorabo {
namespace {

// Checks the committed cue sounds against the ones the generator makes in memory. One test
// compares each file byte for byte with a fresh encoding; the others look only at the generated
// samples, so they speak for the files on disk only while that comparison holds. A file that
// cannot be opened reads as empty and shows up there as 0 bytes.
std::string committed(const std::string& fileName) {
    std::ifstream in(std::filesystem::path(ZORABO_ASSETS_DIR) / fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The fraction is cut off: 0.25 s at 44100 Hz gives 11025 frames.
std::size_t framesIn(double seconds) {
    return static_cast<std::size_t>(seconds * kCueSampleRate);
}

TEST(CueFiles, CommittedFilesAreWhatTheGeneratorMakes) {
    for (const Cue& cue : cues()) {
        const std::string file = committed(cue.fileName);
        const std::string made = waveFileBytes(cue.samples, kCueSampleRate);
        // With both ends given, the search stops at the shorter of the two, so a truncated file
        // reports its own length as the first differing byte.
        const auto [differs, _] = std::mismatch(file.begin(), file.end(), made.begin(), made.end());
        EXPECT_TRUE(file == made) << "assets/" << cue.fileName << " (" << file.size()
                                  << " bytes) differs from the generator's (" << made.size()
                                  << " bytes) from byte " << (differs - file.begin())
                                  << "; regenerate it with the build target 'cues'";
    }
}

TEST(CueFiles, EachIsAShortMono16BitCueEndingInAQuarterSecondOfSilence) {
    for (const Cue& cue : cues()) {
        SCOPED_TRACE(cue.fileName);
        const std::string bytes = waveFileBytes(cue.samples, kCueSampleRate);
        EXPECT_LT(bytes.size(), 100'000u);
        const auto info = parseWaveInfo(bytes);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->channels, 1);
        EXPECT_EQ(info->bitsPerSample, 16);
        EXPECT_EQ(info->sampleRate, 44100u);

        // Strictly more than the silence, so that `tail` stays inside the samples and the search
        // for the loudest has at least one to return.
        ASSERT_GT(cue.samples.size(), framesIn(0.25));
        const auto tail = cue.samples.end() - static_cast<std::ptrdiff_t>(framesIn(0.25));
        EXPECT_TRUE(std::all_of(tail, cue.samples.end(), [](std::int16_t s) { return s == 0; }));
        // By magnitude, so a trough of -9000 outranks a peak of 8500.
        const auto loudest = std::max_element(
            cue.samples.begin(), tail, [](int a, int b) { return std::abs(a) < std::abs(b); });
        EXPECT_GT(std::abs(*loudest), 8000) << "the cue is too soft to hear";
        EXPECT_LT(std::abs(*loudest), 32000) << "the cue clips";
    }
}

TEST(CueFiles, EndCueIsLongerThanPageCue) {
    const auto all = cues();
    // Stops here on any other count, before the indexing below.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].fileName, "DING.WAV");
    EXPECT_EQ(all[1].fileName, "chime.WAV");
    EXPECT_GT(all[1].samples.size(), all[0].samples.size() + framesIn(0.3));
}

}  // namespace
}  // namespace zorabo
