// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/sim/sim_sound_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_folder.h"
#include "wave_file.h"

namespace zorabo {
namespace {

// Each test has an empty working folder of its own, where the backend looks for its files.
// A sound's timing (TimedSound, which the real backend shares) is tested here; what makes a
// file a cue, in the wave header's tests.
class SimSoundBackendTest : public ::testing::Test {
  protected:
    ScratchFolder folder{"zorabo-simsound"};
    std::int64_t now = 1000;
    SimSoundBackend backend{folder.path(), [this] { return now; }};
};

TEST_F(SimSoundBackendTest, SoundPlaysForTheLengthOfItsWaveFile) {
    writeSilentWave(folder / "DING.WAV", 300);
    const auto sound = backend.open("DING.WAV");
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->playing());

    sound->playFromStart();
    now += 299;
    EXPECT_TRUE(sound->playing());
    now += 1;
    EXPECT_FALSE(sound->playing());
}

TEST_F(SimSoundBackendTest, PlayFromStartRestartsAndStopEnds) {
    writeSilentWave(folder / "DING.WAV", 300);
    const auto sound = backend.open("DING.WAV");
    ASSERT_TRUE(sound);
    sound->playFromStart();
    now += 200;
    sound->playFromStart();
    now += 250;
    EXPECT_TRUE(sound->playing());
    sound->stop();
    EXPECT_FALSE(sound->playing());
}

TEST_F(SimSoundBackendTest, OpenedSoundsAreIndependent) {
    writeSilentWave(folder / "DING.WAV", 300);
    writeSilentWave(folder / "chime.WAV", 900);
    const auto ding = backend.open("DING.WAV");
    const auto chime = backend.open("chime.WAV");
    ASSERT_TRUE(ding && chime);
    ding->playFromStart();
    chime->playFromStart();
    now += 500;
    EXPECT_FALSE(ding->playing());
    EXPECT_TRUE(chime->playing());
}

TEST_F(SimSoundBackendTest, FileThatIsMissingOrNoWaveDoesNotOpen) {
    std::ofstream(folder / "DING.WAV") << "not a wave file";
    writeSilentWave(folder / "chime.WAV", 900);
    EXPECT_FALSE(backend.open("DING.WAV"));
    EXPECT_FALSE(backend.open("MISSING.WAV"));
    EXPECT_FALSE(backend.open("CHIME.WAV"));
}

}  // namespace
}  // namespace zorabo
