// SPDX-License-Identifier: GPL-3.0-or-later
// What every sound backend must do, the same on the simulated one and on the desktop's: the
// scenario scripts time the cues on the simulated backend, so their proof holds for the real
// one only as far as the two behave alike. The real one runs on whatever sound server the
// process was started with (none, PulseAudio or PipeWire): a sound's timing is the clock's,
// whatever the server does with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "desktop/event_sound_backend.h"
#include "runtime/sim/sim_sound_backend.h"
#include "scratch_folder.h"
#include "wave_file.h"

namespace zorabo {
namespace {

// Each backend, looking for its files in one folder and reading the time from one clock.
struct SimBackend {
    SimBackend(const std::filesystem::path& folder, MillisecondClock now)
        : backend(folder, std::move(now)) {}
    SimSoundBackend backend;
};
struct EventBackend {
    EventBackend(const std::filesystem::path& folder, MillisecondClock now)
        : backend({folder}, std::move(now)) {}
    EventSoundBackend backend;
};

template <typename Face>
class SoundBackendContract : public testing::Test {
  protected:
    std::unique_ptr<Sound> open(const std::string& name) { return face.backend.open(name); }

    // How long the sound plays by the backend's clock when started now, up to 2 s.
    std::int64_t playingTime(Sound& sound) {
        sound.playFromStart();
        const std::int64_t start = now;
        while (sound.playing() && now < start + 2000) {
            ++now;
        }
        return now - start;
    }

    ScratchFolder folder{"zorabo-sounds"};
    std::int64_t now = 5000;
    Face face{folder.path(), [this] { return now; }};
};

struct BackendNames {
    template <typename Face>
    static std::string GetName(int) {
        return std::is_same_v<Face, SimBackend> ? "Sim" : "Event";
    }
};
using Backends = testing::Types<SimBackend, EventBackend>;
TYPED_TEST_SUITE(SoundBackendContract, Backends, BackendNames);

TYPED_TEST(SoundBackendContract, ASoundPlaysForTheLengthOfItsWaveFileFromEachStart) {
    writeSilentWave(this->folder / "DING.WAV", 300);
    writeSilentWave(this->folder / "chime.WAV", 900);
    const auto ding = this->open("DING.WAV");
    const auto chime = this->open("chime.WAV");
    ASSERT_TRUE(ding && chime);
    EXPECT_FALSE(ding->playing());
    EXPECT_EQ(this->playingTime(*ding), 300);
    EXPECT_EQ(this->playingTime(*chime), 900);
    EXPECT_EQ(this->playingTime(*ding), 300);  // again, once it has ended
}

TYPED_TEST(SoundBackendContract, PlayFromStartRestartsAPlayingSoundAndStopEndsIt) {
    writeSilentWave(this->folder / "chime.WAV", 900);
    const auto chime = this->open("chime.WAV");
    ASSERT_TRUE(chime);
    chime->playFromStart();
    this->now += 600;
    EXPECT_EQ(this->playingTime(*chime), 900);  // the whole sound again, not its rest

    chime->playFromStart();
    this->now += 100;
    chime->stop();
    EXPECT_FALSE(chime->playing());
    chime->stop();  // stopping a silent sound is nothing
    EXPECT_FALSE(chime->playing());
    EXPECT_EQ(this->playingTime(*chime), 900);
}

// Two devices may open the same file: each is a sound of its own.
TYPED_TEST(SoundBackendContract, OpenedSoundsPlayAndStopIndependently) {
    writeSilentWave(this->folder / "DING.WAV", 300);
    writeSilentWave(this->folder / "chime.WAV", 900);
    const auto ding = this->open("DING.WAV");
    const auto again = this->open("DING.WAV");
    const auto chime = this->open("chime.WAV");
    ASSERT_TRUE(ding && again && chime);
    ding->playFromStart();
    chime->playFromStart();
    this->now += 100;
    again->playFromStart();
    this->now += 250;
    EXPECT_FALSE(ding->playing());
    EXPECT_TRUE(again->playing());
    EXPECT_TRUE(chime->playing());
    again->stop();
    EXPECT_FALSE(again->playing());
    EXPECT_TRUE(chime->playing());
}

// The length is the file's when it was opened: a file replaced later changes no opened
// sound, and the next open takes the new one.
TYPED_TEST(SoundBackendContract, ASoundKeepsTheLengthItWasOpenedWith) {
    writeSilentWave(this->folder / "DING.WAV", 300);
    const auto before = this->open("DING.WAV");
    ASSERT_TRUE(before);
    std::filesystem::remove(this->folder / "DING.WAV");
    writeSilentWave(this->folder / "DING.WAV", 700);
    const auto after = this->open("DING.WAV");
    ASSERT_TRUE(after);
    EXPECT_EQ(this->playingTime(*before), 300);
    EXPECT_EQ(this->playingTime(*after), 700);
}

TYPED_TEST(SoundBackendContract, OnlyAWaveFileOfExactlyThatNameOpens) {
    writeSilentWave(this->folder / "DING.WAV", 300);
    writeSilentWave(this->folder / "chime.WAV", 900);
    std::ofstream(this->folder / "RIFF.WAV") << "RIFF but not really";
    std::ofstream(this->folder / "EMPTY.WAV").flush();
    std::filesystem::create_directory(this->folder / "FOLDER.WAV");
    for (const char* name : {"MISSING.WAV", "ding.wav", "CHIME.WAV", "DING.WAV ", "RIFF.WAV",
                             "EMPTY.WAV", "FOLDER.WAV"}) {
        EXPECT_FALSE(this->open(name)) << name;
    }
    EXPECT_TRUE(this->open("DING.WAV"));
    EXPECT_TRUE(this->open("chime.WAV"));
}

}  // namespace
}  // namespace zorabo
