#include "runtime/sim/sim_sound_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/sim/wave_file.h"
#include "scratch_folder.h"
#include "sparse_wave.h"

namespace zorabo {
namespace {

// Runs each test in an empty current directory of its own, as the program runs.
class SimSoundBackendTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::current_path(folder.path()); }
    void TearDown() override { std::filesystem::current_path(previous); }

    std::filesystem::path previous = std::filesystem::current_path();
    ScratchFolder folder{"zorabo-simsound"};
    std::int64_t now = 1000;
    SimSoundBackend backend{[this] { return now; }};
};

TEST_F(SimSoundBackendTest, SoundPlaysForTheLengthOfItsWaveFile) {
    writeSilentWave("DING.WAV", 300);
    const auto sound = backend.open("DING.WAV");
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->playing());

    sound->playFromStart();
    now += 299;
    EXPECT_TRUE(sound->playing());
    now += 1;
    EXPECT_FALSE(sound->playing());
}

TEST_F(SimSoundBackendTest, AFileLargerThanACueDoesNotOpen) {
    writeSparseWave("DING.WAV", std::uintmax_t{400} << 20);
    EXPECT_FALSE(backend.open("DING.WAV"));
}

TEST_F(SimSoundBackendTest, PlayFromStartRestartsAndStopEnds) {
    writeSilentWave("DING.WAV", 300);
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
    writeSilentWave("DING.WAV", 300);
    writeSilentWave("chime.WAV", 900);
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
    std::ofstream("DING.WAV") << "not a wave file";
    writeSilentWave("chime.WAV", 900);
    EXPECT_FALSE(backend.open("DING.WAV"));
    EXPECT_FALSE(backend.open("MISSING.WAV"));
    EXPECT_FALSE(backend.open("CHIME.WAV"));
}

}  // namespace
}  // namespace zorabo
