#include "runtime/qt/qt_sound_backend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "envelope.h"
#include "scratch_folder.h"
#include "sink_recording.h"
#include "sound_server.h"
#include "sparse_wave.h"
#include "wave_file.h"

namespace zorabo {
namespace {

using support::SinkRecording;
using support::SoundServer;

// The sound server of this process, chosen by its first argument before Qt starts: a null
// sink ("--null-sink"), or none to be reached.
std::unique_ptr<SoundServer> server;

// Runs without a sound server: whatever Qt makes of that, the backend opens, plays and
// closes as it would with one.
class QtSoundBackendTest : public ::testing::Test {
  protected:
    QtSoundBackendTest() {
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
    }

    ScratchFolder folders{"zorabo-qtsound"};
    std::filesystem::path first = folders / "current";
    std::filesystem::path second = folders / "data";
    std::int64_t now = 5000;
    QtSoundBackend backend{ZORABO_SOUND_OUTPUT, {first, second}, [this] { return now; }};
};

// How long a sound plays by the backend's clock, up to 2 s.
std::int64_t playingTime(Sound& sound, std::int64_t& now) {
    sound.playFromStart();
    const std::int64_t start = now;
    while (sound.playing() && now < start + 2000) {
        ++now;
    }
    return now - start;
}

TEST_F(QtSoundBackendTest, LooksInEachFolderInTurnForTheExactName) {
    writeSilentWave(first / "DING.WAV", 300);
    writeSilentWave(second / "DING.WAV", 500);
    writeSilentWave(second / "chime.WAV", 900);

    const auto ding = backend.open("DING.WAV");
    const auto chime = backend.open("chime.WAV");
    ASSERT_TRUE(ding && chime);
    EXPECT_EQ(playingTime(*ding, now), 300);
    EXPECT_EQ(playingTime(*chime, now), 900);
    EXPECT_FALSE(backend.open("ding.wav"));
    EXPECT_FALSE(backend.open("CHIME.WAV"));
    EXPECT_FALSE(backend.open("MISSING.WAV"));
}

TEST_F(QtSoundBackendTest, FirstFileOfTheNameMustBeAWaveFile) {
    std::ofstream(first / "DING.WAV") << "RIFF but not really";
    writeSilentWave(second / "DING.WAV", 300);
    std::filesystem::create_directory(first / "chime.WAV");
    writeSilentWave(second / "chime.WAV", 900);
    EXPECT_FALSE(backend.open("DING.WAV"));
    const auto chime = backend.open("chime.WAV");  // a folder is no file: looked for further
    ASSERT_TRUE(chime);
    EXPECT_EQ(playingTime(*chime, now), 900);
}

TEST_F(QtSoundBackendTest, AFileLargerThanACueIsTakenForMissing) {
    writeSparseWave(first / "DING.WAV", std::uintmax_t{400} << 20);
    EXPECT_FALSE(backend.open("DING.WAV"));
}

TEST_F(QtSoundBackendTest, PlaysForItsLengthRestartsAndStopsWithoutAnyOutput) {
    writeSilentWave(first / "DING.WAV", 300);
    auto ding = backend.open("DING.WAV");
    ASSERT_TRUE(ding);
    QTest::qWait(200);  // let Qt try to load it and find no output
    EXPECT_FALSE(ding->playing());

    ding->playFromStart();
    now += 200;
    ding->playFromStart();
    now += 299;
    EXPECT_TRUE(ding->playing());
    ding->stop();
    EXPECT_FALSE(ding->playing());

    ding->playFromStart();
    QTest::qWait(100);
    ding.reset();  // closing a playing sound
    QTest::qWait(100);
}

TEST_F(QtSoundBackendTest, WithoutItsOutputModuleASoundStillPlaysForItsLength) {
    writeSilentWave(first / "DING.WAV", 300);
    QtSoundBackend withoutOutput{folders / "missing.so", {first}, [this] { return now; }};
    auto ding = withoutOutput.open("DING.WAV");
    ASSERT_TRUE(ding);
    EXPECT_EQ(playingTime(*ding, now), 300);
    EXPECT_EQ(playingTime(*ding, now), 300);  // the failed load is not a lasting fault
}

// Plays the committed cues into the null sink of the test's own sound server and records it.
// The recorder runs for the whole suite; each test measures the part recorded while it ran.
class QtSoundBackendRecorded : public ::testing::Test {
  protected:
    static constexpr int kRate = SinkRecording::kRate;

    static void SetUpTestSuite() {
        if (server && server->sink()) {
            recording = std::make_unique<SinkRecording>(*server);
        }
    }
    static void TearDownTestSuite() { recording.reset(); }

    void SetUp() override {
        if (!recording) {
            GTEST_SKIP() << "needs a sound server of its own (--null-sink), and one installed";
        }
        ASSERT_TRUE(recording->waitUntilRecording(std::chrono::seconds(10)))
            << "the recorder does not record";
        ding = backend.open("DING.WAV");
        chime = backend.open("chime.WAV");
        ASSERT_TRUE(ding && chime);
        // Each sound is loaded and the output runs once each has been heard; the test
        // starts in the quiet after them.
        ASSERT_NO_FATAL_FAILURE(playUntilHeard(*ding));
        ASSERT_NO_FATAL_FAILURE(playUntilHeard(*chime));
        ASSERT_TRUE(QTest::qWaitFor([this] { return quietFor(kQuietMs); }, kBound))
            << "the sounds do not end";
        start = recording->position();
    }

    void playUntilHeard(Sound& sound) {
        const std::size_t from = recording->position();
        sound.playFromStart();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !bursts(recording->since(from), kRate).empty(); }, kBound))
            << "a sound is never heard";
        sound.stop();
    }

    // Nothing has sounded in the last `ms` of the recording.
    [[nodiscard]] bool quietFor(int ms) const {
        const std::size_t now = recording->position();
        const std::size_t window = std::size_t{static_cast<unsigned>(ms)} * kRate / 1000;
        return now > window && bursts(recording->since(now - window), kRate).empty();
    }

    // Lets Qt run for about `ms`; how long it ran, in ms.
    static int run(int ms) {
        const auto begin = std::chrono::steady_clock::now();
        QTest::qWait(ms);
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - begin)
                                    .count());
    }

    // Waits until the recording has gone on `ms` beyond now: whatever was asked to sound
    // until now has been recorded by then.
    void recordOn(int ms) {
        const int until = nowMs() + ms;
        ASSERT_TRUE(QTest::qWaitFor([&] { return nowMs() >= until; }, kBound))
            << "the recorder stopped";
    }

    // Where the recording stands, in ms since the test's start.
    [[nodiscard]] int nowMs() const {
        return static_cast<int>((recording->position() - start) * 1000 / kRate);
    }
    [[nodiscard]] std::vector<Burst> heard() {
        ding.reset();
        chime.reset();
        return bursts(recording->since(start), kRate);
    }

    static constexpr int kQuietMs = 300;
    static constexpr int kBound = 20000;

    static inline std::unique_ptr<SinkRecording> recording;
    std::size_t start = 0;
    QtSoundBackend backend{ZORABO_SOUND_OUTPUT, {ZORABO_ASSETS_DIR}};
    std::unique_ptr<Sound> ding;
    std::unique_ptr<Sound> chime;
};

// Qt's output starts a sound a little after it was asked to play.
constexpr int kLatencyMs = 300;
// The cues as heard (above -50 dB of full scale), by their own files.
constexpr int kDingMs = 330;
constexpr int kChimeMs = 840;
constexpr int kToleranceMs = 80;

TEST_F(QtSoundBackendRecorded, EachCueSoundsOnceForItsLength) {
    const int dingAt = nowMs();
    ding->playFromStart();
    recordOn(kLatencyMs + kDingMs + 300);
    const int chimeAt = nowMs();
    chime->playFromStart();
    recordOn(kLatencyMs + kChimeMs + 200);

    const auto found = heard();
    ASSERT_EQ(found.size(), 2u) << describe(found);
    SCOPED_TRACE("asked at " + std::to_string(dingAt) + " and " + std::to_string(chimeAt) +
                 " ms, heard " + describe(found));
    EXPECT_GE(found[0].startMs, dingAt);
    EXPECT_LT(found[0].startMs, dingAt + kLatencyMs);
    EXPECT_NEAR(found[0].lengthMs(), kDingMs, kToleranceMs);
    EXPECT_GE(found[1].startMs, chimeAt);
    EXPECT_LT(found[1].startMs, chimeAt + kLatencyMs);
    EXPECT_NEAR(found[1].lengthMs(), kChimeMs, kToleranceMs);
}

TEST_F(QtSoundBackendRecorded, PlayFromStartRestartsAPlayingSound) {
    chime->playFromStart();
    const int restartAfter = run(400);
    chime->playFromStart();
    recordOn(kLatencyMs + kChimeMs + 200);

    const auto found = heard();
    ASSERT_EQ(found.size(), 1u) << describe(found);
    // From the start again: the whole cue after the restart, which may take Qt's latency.
    EXPECT_GE(found[0].lengthMs(), restartAfter + kChimeMs - kToleranceMs) << describe(found);
    EXPECT_LE(found[0].lengthMs(), restartAfter + kChimeMs + kLatencyMs) << describe(found);
}

TEST_F(QtSoundBackendRecorded, TheTwoSoundsOverlap) {
    chime->playFromStart();
    ASSERT_LT(run(100) + kDingMs, kChimeMs) << "the page cue started too late to overlap";
    ding->playFromStart();
    recordOn(kLatencyMs + kChimeMs + 200);

    const auto found = heard();
    ASSERT_EQ(found.size(), 1u) << describe(found);
    EXPECT_NEAR(found[0].lengthMs(), kChimeMs, kToleranceMs) << describe(found);
}

TEST_F(QtSoundBackendRecorded, StopAndCloseSilenceAPlayingSound) {
    chime->playFromStart();
    const int stoppedAfter = run(300);
    chime->stop();
    run(600);
    chime->playFromStart();
    const int closedAfter = run(200);
    chime.reset();
    recordOn(kLatencyMs + kChimeMs);

    const auto found = heard();
    ASSERT_EQ(found.size(), 2u) << describe(found);
    EXPECT_NEAR(found[0].lengthMs(), stoppedAfter, kToleranceMs) << describe(found);
    EXPECT_NEAR(found[1].lengthMs(), closedAfter, kToleranceMs) << describe(found);
}

}  // namespace
}  // namespace zorabo

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    using zorabo::support::SoundServer;
    auto& server = zorabo::server;
    const bool nullSink = argc > 1 && std::string(argv[1]) == "--null-sink";
    if (!nullSink || SoundServer::available()) {
        server = std::make_unique<SoundServer>(nullSink ? SoundServer::Kind::NullSink
                                                        : SoundServer::Kind::None);
        server->applyHere();
    }
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    server.reset();
    return status;
}
