// The whole timer on an X session of its own, its sound going to a sound server of its own:
// a short reading run with page turns at known seconds after START, recorded from the
// server's null sink.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "envelope.h"
#include "sink_recording.h"
#include "sound_server.h"
#include "timer_under_test.h"
#include "x_session.h"

namespace zorabo::support {
namespace {

using namespace std::chrono_literals;

enum class WaveFile { Cue, Missing, NotAWave };

// A cue heard: 'D' the page cue, 'C' the end cue, and when, in ms after START.
struct Cue {
    char kind;
    int atMs;
};

struct TimerRun {
    const char* name;
    bool chime;
    WaveFile ding;
    WaveFile chimeFile;
    std::vector<Cue> cues;
};

void PrintTo(const TimerRun& run, std::ostream* out) {
    *out << run.name;
}

// Start page 1, end page 6, one second a page: after START two lead-in ticks, then a page
// turn every second: to page 2 at 3 s, 3 at 4 s, 4 at 5 s, 5 at 6 s and to the end page 6
// at 7 s, where the run ends.
constexpr int kEndOfRunMs = 7000;
const std::vector<Cue> kEveryCue = {{'D', 3000}, {'D', 5000}, {'C', 7000}};
const std::vector<Cue> kEndCueOnly = {{'C', 7000}};
const std::string kSettingsBefore = "100,50,1,6,1,";
const std::string kSettingsAfter = "100,50,6,6,1,";  // the start page advanced by five pages

// A cue heard longer than this is the end cue (the page cue lasts about 0.3 s, the end
// cue about 0.8 s).
constexpr int kLongestPageCueMs = 600;
// The end cue has sounded to its end this long after the run reached its end page.
constexpr int kEndCueOverMs = 1500;
// How far from its second a cue may start, after START and after the first cue.
constexpr int kToleranceMs = 100;

// The settings file without its last field, the elapsed clock time, which depends on the
// minute the run falls in.
std::string settingsBeforeElapsed(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(in), {}};
    return line.substr(0, line.rfind(',') + 1);
}

void place(WaveFile kind, const std::string& name, const std::filesystem::path& folder) {
    switch (kind) {
        case WaveFile::Cue:
            std::filesystem::copy_file(std::filesystem::path(ZORABO_ASSETS_DIR) / name,
                                       folder / name);
            break;
        case WaveFile::NotAWave:
            std::ofstream(folder / name) << "just some text\n";
            break;
        case WaveFile::Missing:
            break;
    }
}

class ProgramSounds : public ::testing::TestWithParam<TimerRun> {
  protected:
    explicit ProgramSounds(SoundServer::Kind kind = SoundServer::Kind::NullSink)
        : sound(kind == SoundServer::Kind::None || SoundServer::available()
                    ? std::make_unique<SoundServer>(kind)
                    : nullptr) {}

    // Runs the timer through one reading run and quits it with Ctrl+Q on START, noting
    // where the recording stood at START.
    void runTimer() {
        const TimerRun& run = GetParam();
        const std::string chimeField = run.chime ? "-1" : "0";
        TimerUnderTest timer(x, kSettingsBefore + chimeField + ",\"00:00\"\r\n",
                             sound->environment());
        place(run.ding, "DING.WAV", timer.folder());
        place(run.chimeFile, "chime.WAV", timer.folder());
        ASSERT_TRUE(timer.launch());

        const QImage startPage = timer.controlImage("TEXT2");
        timer.press("space");
        startAt = recording ? recording->position() : 0;
        // The end page: STOP greys again and the page display no longer shows the start page.
        ASSERT_TRUE(eventually(
            [&] {
                return !timer.looksEnabled("BUTTON2") && timer.controlImage("TEXT2") != startPage;
            },
            std::chrono::milliseconds(kEndOfRunMs) + 15s))
            << "the run did not reach its end page";
        if (recording) {
            const std::size_t over =
                recording->position() + std::size_t{kEndCueOverMs} * SinkRecording::kRate / 1000;
            ASSERT_TRUE(recording->waitUntilPosition(over, 20s)) << "the recorder stopped";
        }
        timer.press("ctrl+q");
        EXPECT_EQ(timer.waitForExit(10s), 0) << "the timer did not end by Ctrl+Q";
        EXPECT_EQ(settingsBeforeElapsed(timer.folder() / "QX.INI"),
                  kSettingsAfter + chimeField + ",")
            << "the reading run did not go on to the end page";
    }

    // The cues recorded from START on.
    [[nodiscard]] std::vector<Cue> cuesHeard() const {
        std::vector<Cue> cues;
        for (const Burst& b : bursts(recording->since(startAt), SinkRecording::kRate)) {
            cues.push_back({b.lengthMs() > kLongestPageCueMs ? 'C' : 'D', b.startMs});
        }
        return cues;
    }

    std::unique_ptr<SoundServer> sound;
    XSession x;
    std::unique_ptr<SinkRecording> recording;
    std::size_t startAt = 0;
};

TEST_P(ProgramSounds, CuesSoundAtTheirPageTurns) {
    if (!sound) {
        GTEST_SKIP() << "no sound server is installed";
    }
    recording = std::make_unique<SinkRecording>(*sound);
    ASSERT_TRUE(recording->waitUntilRecording(10s)) << "the recorder does not record";

    ASSERT_NO_FATAL_FAILURE(runTimer());
    const std::vector<Cue> heard = cuesHeard();
    const std::vector<Cue>& expected = GetParam().cues;
    std::ostringstream trace;
    for (const Cue& cue : heard) {
        trace << cue.kind << '@' << cue.atMs << ' ';
    }
    std::cerr << "heard after START: " << trace.str() << '\n';
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].kind, expected[i].kind) << i;
    }
    if (heard.empty()) {
        return;
    }
    EXPECT_NEAR(heard[0].atMs, expected[0].atMs, kToleranceMs);
    for (std::size_t i = 1; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].atMs - heard[0].atMs, expected[i].atMs - expected[0].atMs,
                    kToleranceMs)
            << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramSounds,
    ::testing::Values(
        TimerRun{"ChimeOn", true, WaveFile::Cue, WaveFile::Cue, kEveryCue},
        TimerRun{"ChimeOff", false, WaveFile::Cue, WaveFile::Cue, {}},
        TimerRun{"PageCueMissing", true, WaveFile::Missing, WaveFile::Cue, kEndCueOnly},
        TimerRun{"PageCueNotAWave", true, WaveFile::NotAWave, WaveFile::Cue, kEndCueOnly},
        TimerRun{"NoWaveFiles", true, WaveFile::Missing, WaveFile::Missing, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no sound server at all the timer runs as it does with one.
class ProgramWithoutSoundServer : public ProgramSounds {
  protected:
    ProgramWithoutSoundServer() : ProgramSounds(SoundServer::Kind::None) {}
};

TEST_P(ProgramWithoutSoundServer, RunsAsWithSound) {
    runTimer();
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgramWithoutSoundServer,
                         ::testing::Values(TimerRun{
                             "ChimeOn", true, WaveFile::Cue, WaveFile::Cue, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorabo::support
