// The whole timer on an X display of its own, its sound going to the sound server of
// with_sound_server.sh: a short reading run with page turns at known seconds after START,
// recorded from the server's null sink.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "envelope.h"
#include "scratch_folder.h"
#include "sink_recording.h"
#include "test_display.h"

namespace zorabo {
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

// Presses a key long enough for the program's 30 ms key poll to see it.
void press(const TestDisplay& display, const std::string& keys) {
    (void)display.xdotool({"keydown", keys});
    std::this_thread::sleep_for(150ms);
    (void)display.xdotool({"keyup", keys});
}

class ProgramSounds : public ::testing::TestWithParam<TimerRun> {
  protected:
    // Runs the timer through one reading run and quits it with Ctrl+Q on START, noting
    // where the recording stood at START.
    void runTimer() {
        const TimerRun& run = GetParam();
        const std::string chimeField = run.chime ? "-1" : "0";
        std::ofstream(work / "QX.INI", std::ios::binary)
            << kSettingsBefore << chimeField << ",\"00:00\"\r\n";
        place(run.ding, "DING.WAV", work.path());
        place(run.chimeFile, "chime.WAV", work.path());

        ChildProcess timer({.argv = {ZORABO_BINARY},
                            .environment = {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb"},
                            .workingDirectory = work.path(),
                            .pipeOutput = false});
        const RunResult found = display.xdotool({"search", "--sync", "--name", "^Zorabo$"});
        std::istringstream ids(found.output);
        std::string window;
        ASSERT_TRUE(ids >> window) << "the timer's window did not appear";
        (void)display.xdotool({"windowfocus", "--sync", window});
        std::this_thread::sleep_for(1s);  // START takes the focus when the form's START runs

        press(display, "space");
        startAt = recording ? recording->position() : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kEndOfRunMs) + 1500ms);
        press(display, "ctrl+q");
        EXPECT_EQ(timer.waitFor(10s), 0) << "the timer did not end by Ctrl+Q";
        EXPECT_EQ(settingsBeforeElapsed(work / "QX.INI"), kSettingsAfter + chimeField + ",")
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

    ScratchFolder work{"zorabo-program-sound"};
    TestDisplay display;
    std::unique_ptr<SinkRecording> recording;
    std::size_t startAt = 0;
};

TEST_P(ProgramSounds, CuesSoundAtTheirPageTurns) {
    const char* sink = std::getenv("ZORABO_TEST_SINK");
    ASSERT_NE(sink, nullptr) << "needs the sound server of with_sound_server.sh";
    recording = std::make_unique<SinkRecording>(sink);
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
using ProgramWithoutSoundServer = ProgramSounds;

TEST_P(ProgramWithoutSoundServer, RunsAsWithSound) {
    ASSERT_EQ(std::getenv("ZORABO_TEST_SINK"), nullptr) << "runs where no sound server is";
    runTimer();
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgramWithoutSoundServer,
                         ::testing::Values(TimerRun{
                             "ChimeOn", true, WaveFile::Cue, WaveFile::Cue, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorabo
