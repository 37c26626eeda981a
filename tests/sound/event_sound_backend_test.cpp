// SPDX-License-Identifier: GPL-3.0-or-later
// What only the desktop's sound backend has: its search folders, and the cues really heard.
// What every backend does is in the contract suite.
#include "desktop/event_sound_backend.h"

#include <canberra.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <stop_token>
#include <thread>
#include <utility>

#include "envelope.h"
#include "scratch_folder.h"
#include "server_of_the_run.h"
#include "sink_recording.h"
#include "wave_file.h"

namespace zorabo {
namespace {

using support::serverOfTheRun;
using support::SinkRecording;

// Runs without a sound server: the backend opens, plays and closes as it would with one.
class EventSoundBackendTest : public ::testing::Test {
  protected:
    EventSoundBackendTest() {
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
    }

    ScratchFolder folders{"zorabo-qtsound"};
    std::filesystem::path first = folders / "current";
    std::filesystem::path second = folders / "data";
    std::atomic<std::int64_t> now = 5000;  // read by the sound thread too
    EventSoundBackend backend{{first, second}, [this] { return now.load(); }};
};

// How long a sound plays by the backend's clock, up to 2 s.
std::int64_t playingTime(Sound& sound, std::atomic<std::int64_t>& now) {
    sound.playFromStart();
    const std::int64_t start = now;
    while (sound.playing() && now < start + 2000) {
        ++now;
    }
    return now - start;
}

// The files this process holds open, as (device, inode).
std::multiset<std::pair<dev_t, ino_t>> openFiles() {
    std::multiset<std::pair<dev_t, ino_t>> files;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        struct stat status {};
        if (::stat(fd.path().c_str(), &status) == 0) {
            files.emplace(status.st_dev, status.st_ino);
        }
    }
    return files;
}

std::pair<dev_t, ino_t> fileOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return {status.st_dev, status.st_ino};
}

TEST_F(EventSoundBackendTest, LooksInEachFolderInTurn) {
    writeSilentWave(first / "DING.WAV", 300);
    writeSilentWave(second / "DING.WAV", 500);
    writeSilentWave(second / "chime.WAV", 900);

    const auto ding = backend.open("DING.WAV");
    const auto chime = backend.open("chime.WAV");
    ASSERT_TRUE(ding && chime);
    EXPECT_EQ(playingTime(*ding, now), 300);
    EXPECT_EQ(playingTime(*chime, now), 900);
    EXPECT_FALSE(backend.open("CHIME.WAV"));
}

TEST_F(EventSoundBackendTest, FirstFileOfTheNameMustBeAWaveFile) {
    std::ofstream(first / "DING.WAV") << "RIFF but not really";
    writeSilentWave(second / "DING.WAV", 300);
    std::filesystem::create_directory(first / "chime.WAV");
    writeSilentWave(second / "chime.WAV", 900);
    EXPECT_FALSE(backend.open("DING.WAV"));
    const auto chime = backend.open("chime.WAV");  // a folder is no file: looked for further
    ASSERT_TRUE(chime);
    EXPECT_EQ(playingTime(*chime, now), 900);
}

// The file is put in place of another while sounds are opened: each sound lasts as long as
// the file it holds says, never the length of the one that was there a moment before.
TEST_F(EventSoundBackendTest, ASoundLastsAsLongAsTheFileItHolds) {
    writeSilentWave(second / "short.wav", 300);
    writeSilentWave(second / "long.wav", 900);
    const auto shortFile = fileOf(second / "short.wav");
    const auto longFile = fileOf(second / "long.wav");
    const auto heldCues = [&] {
        const auto files = openFiles();
        return files.count(shortFile) + files.count(longFile);
    };
    std::filesystem::create_hard_link(second / "short.wav", first / "DING.WAV");
    const std::jthread replacing([this](const std::stop_token& stop) {
        const std::filesystem::path next = first / "next.wav";
        while (!stop.stop_requested()) {
            for (const char* name : {"short.wav", "long.wav"}) {
                // A rename onto a name of the same file does nothing and leaves `next`.
                ::unlink(next.c_str());
                if (::link((second / name).c_str(), next.c_str()) == 0) {
                    std::filesystem::rename(next, first / "DING.WAV");
                }
            }
        }
    });
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return heldCues() == 0; }))
            << "a closed sound's file stays open";
        auto ding = backend.open("DING.WAV");
        ASSERT_TRUE(ding);
        const auto files = openFiles();
        ASSERT_EQ(files.count(shortFile) + files.count(longFile), 1u);
        const std::int64_t expected = files.count(shortFile) == 1 ? 300 : 900;
        ASSERT_EQ(playingTime(*ding, now), expected) << "opening " << i;
    }
}

// No server to reach changes nothing of a sound's timing, and a sound closed while it plays
// leaves the backend's end nothing to wait for.
TEST_F(EventSoundBackendTest, WithoutAServerASoundPlaysForItsLength) {
    writeSilentWave(first / "DING.WAV", 300);
    auto ding = backend.open("DING.WAV");
    ASSERT_TRUE(ding);
    EXPECT_EQ(playingTime(*ding, now), 300);
    QTest::qWait(200);  // the sound thread has tried to reach a server and found none
    EXPECT_EQ(playingTime(*ding, now), 300);
    ding->playFromStart();
    ding.reset();
}

// Plays the committed cues into the null sink of the test's own sound server and records it.
// The recorder runs for the whole suite; each test measures the part recorded while it ran.
class EventSoundBackendRecorded : public ::testing::Test {
  protected:
    static constexpr int kRate = SinkRecording::kRate;

    static void SetUpTestSuite() {
        if (serverOfTheRun() != nullptr && serverOfTheRun()->sink()) {
            recording = std::make_unique<SinkRecording>(*serverOfTheRun());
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

    // Plays the sound until it is heard, then stops it, or leaves it playing.
    void playUntilHeard(Sound& sound, bool thenStop = true) {
        const std::size_t from = recording->position();
        sound.playFromStart();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !bursts(recording->since(from), kRate).empty(); }, kBound))
            << "a sound is never heard";
        if (thenStop) {
            sound.stop();
        }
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
    EventSoundBackend backend{{ZORABO_ASSETS_DIR}};
    std::unique_ptr<Sound> ding;
    std::unique_ptr<Sound> chime;
};

// The server starts a sound a little after it was asked to play.
constexpr int kLatencyMs = 200;
// The cues as heard (above -50 dB of full scale), by their own files.
constexpr int kDingMs = 330;
constexpr int kChimeMs = 840;
constexpr int kToleranceMs = 80;
// The recorder's position follows the sink to within this.
constexpr int kRecorderLagMs = 30;

TEST_F(EventSoundBackendRecorded, EachCueSoundsOnceForItsLength) {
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
    EXPECT_GE(found[0].startMs, dingAt - kRecorderLagMs);
    EXPECT_LT(found[0].startMs, dingAt + kLatencyMs);
    EXPECT_NEAR(found[0].lengthMs(), kDingMs, kToleranceMs);
    EXPECT_GE(found[1].startMs, chimeAt - kRecorderLagMs);
    EXPECT_LT(found[1].startMs, chimeAt + kLatencyMs);
    EXPECT_NEAR(found[1].lengthMs(), kChimeMs, kToleranceMs);
}

TEST_F(EventSoundBackendRecorded, PlayFromStartRestartsAPlayingSound) {
    chime->playFromStart();
    run(400);
    const int restartAt = nowMs();
    chime->playFromStart();
    recordOn(kLatencyMs + kChimeMs + 200);

    // Cut off and from the start again: the whole cue after the restart, which may take the
    // latency, by the recording's own clock (the first cue's latency may have been longer).
    // The server may leave a short gap between the two (PipeWire, under load).
    const auto found = heard();
    ASSERT_TRUE(found.size() == 1 || found.size() == 2) << describe(found);
    SCOPED_TRACE("restarted at " + std::to_string(restartAt) + " ms, heard " + describe(found));
    EXPECT_LT(found.front().startMs, restartAt);
    EXPECT_GE(found.back().endMs, restartAt + kChimeMs - kToleranceMs);
    EXPECT_LE(found.back().endMs,
              restartAt + kRecorderLagMs + kLatencyMs + kChimeMs + kToleranceMs);
    if (found.size() == 2) {
        EXPECT_LT(found[1].startMs - found[0].endMs, kLatencyMs);
        EXPECT_NEAR(found[1].lengthMs(), kChimeMs, kToleranceMs);
    }
}

TEST_F(EventSoundBackendRecorded, TheTwoSoundsOverlap) {
    chime->playFromStart();
    ASSERT_LT(run(100) + kDingMs, kChimeMs) << "the page cue started too late to overlap";
    ding->playFromStart();
    recordOn(kLatencyMs + kChimeMs + 200);

    const auto found = heard();
    ASSERT_EQ(found.size(), 1u) << describe(found);
    EXPECT_NEAR(found[0].lengthMs(), kChimeMs, kToleranceMs) << describe(found);
}

TEST_F(EventSoundBackendRecorded, StopAndCloseSilenceAPlayingSound) {
    chime->playFromStart();
    run(300);
    const int stoppedAt = nowMs();
    chime->stop();
    run(600);
    chime->playFromStart();
    run(200);
    const int closedAt = nowMs();
    chime.reset();
    recordOn(kLatencyMs + kChimeMs);

    // Each falls silent where it was stopped or closed, by the recording's clock, which may
    // take the latency: long before its own end.
    const auto found = heard();
    ASSERT_EQ(found.size(), 2u) << describe(found);
    SCOPED_TRACE("stopped at " + std::to_string(stoppedAt) + " ms, closed at " +
                 std::to_string(closedAt) + " ms, heard " + describe(found));
    EXPECT_GE(found[0].endMs, stoppedAt - kRecorderLagMs);
    EXPECT_LE(found[0].endMs, stoppedAt + kLatencyMs);
    EXPECT_GE(found[1].endMs, closedAt - kRecorderLagMs);
    EXPECT_LE(found[1].endMs, closedAt + kLatencyMs);
}

// Another client of the server has samples in its cache under the name that the backend once
// asked for before each cue, to learn whether the server answers: they are never heard.
TEST_F(EventSoundBackendRecorded, AnotherClientsSamplesAreNotHeardWithTheCues) {
    ca_context* other = nullptr;
    ASSERT_EQ(ca_context_create(&other), CA_SUCCESS);
    const std::unique_ptr<ca_context, decltype(&ca_context_destroy)> closing(other,
                                                                             ca_context_destroy);
    ASSERT_EQ(ca_context_set_driver(other, "pulse"), CA_SUCCESS);
    ASSERT_EQ(ca_context_open(other), CA_SUCCESS);
    const std::string chimeFile = std::string(ZORABO_ASSETS_DIR) + "/chime.WAV";
    ASSERT_EQ(ca_context_cache(other, CA_PROP_EVENT_ID, "zorabo-no-such-sound",
                               CA_PROP_MEDIA_FILENAME, chimeFile.c_str(), nullptr),
              CA_SUCCESS);
    for (int i = 0; i < 2; ++i) {
        ding->playFromStart();
        recordOn(kLatencyMs + kChimeMs + 300);
    }
    const auto found = heard();
    ASSERT_EQ(found.size(), 2u) << describe(found);
    for (const Burst& cue : found) {
        EXPECT_NEAR(cue.lengthMs(), kDingMs, kToleranceMs) << describe(found);
    }
}

// The number of descriptors this process holds.
std::size_t openDescriptors() {
    const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

// A wave file that the backend times but the sound library cannot read (16-bit samples and
// one byte more) sounds nothing, and its cues leave nothing open behind them.
TEST_F(EventSoundBackendRecorded, CuesOfAFileTheLibraryCannotReadHoldNothingOpen) {
    ScratchFolder folder{"zorabo-odd-wave"};
    writeSilentWave(folder / "ODD.WAV", 300);
    {
        std::fstream odd(folder / "ODD.WAV", std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(odd), {}};
        const auto setU32 = [&](std::size_t at, std::size_t value) {
            for (std::size_t i = 0; i < 4; ++i) {
                bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
            }
        };
        setU32(40, bytes.size() - 44 + 1);  // the data chunk, one byte over whole samples
        bytes += std::string(2, '\0');      // that byte and the chunk's padding
        setU32(4, bytes.size() - 8);
        odd.seekp(0);
        odd << bytes;
    }
    EventSoundBackend oddBackend{{folder.path(), ZORABO_ASSETS_DIR}};
    const auto odd = oddBackend.open("ODD.WAV");
    const auto mark = oddBackend.open("DING.WAV");  // heard: the requests before it are done
    ASSERT_TRUE(odd && mark);
    odd->playFromStart();
    ASSERT_NO_FATAL_FAILURE(playUntilHeard(*mark));
    const std::size_t held = openDescriptors();
    for (int i = 0; i < 20; ++i) {
        odd->playFromStart();
        ASSERT_NO_FATAL_FAILURE(playUntilHeard(*mark));
    }
    EXPECT_EQ(openDescriptors(), held);
}

// A timer that ends while its cue plays (Ctrl+Q at a page turn) leaves the server well: it
// still answers and plays the next client's cues.
TEST_F(EventSoundBackendRecorded, TheServerOutlivesAClientThatEndsWhileItsCuePlays) {
    for (int i = 0; i < 3; ++i) {
        EventSoundBackend leaving{{ZORABO_ASSETS_DIR}};
        const auto cue = leaving.open("chime.WAV");
        ASSERT_TRUE(cue);
        ASSERT_NO_FATAL_FAILURE(playUntilHeard(*cue, false));
    }
    recordOn(kChimeMs + 300);  // the cues that were cut off are wound down by now
    ASSERT_TRUE(serverOfTheRun()->answers()) << "the sound server died";
    ASSERT_NO_FATAL_FAILURE(playUntilHeard(*ding));
}

}  // namespace
}  // namespace zorabo
