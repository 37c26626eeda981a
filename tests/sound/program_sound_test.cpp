// SPDX-License-Identifier: GPL-3.0-or-later
// The whole timer on an X session of its own, its sound going to a sound server of its own
// (PulseAudio, and PipeWire as a default desktop has it): reading runs with page turns at
// known seconds after START, recorded from the server's null sink, some while the server
// goes away, comes back or stalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "cue_latency.h"
#include "envelope.h"
#include "sink_recording.h"
#include "sound_server.h"
#include "timer_under_test.h"
#include "x_session.h"

namespace zorabo::support {
namespace {

using namespace std::chrono_literals;

enum class WaveFile { Cue, Missing, NotAWave };

// A cue heard: 'D' the page cue, 'C' the end cue, when, in ms after START, and how long.
struct Cue {
    char kind;
    int atMs;
    int lengthMs = 0;
};

struct TimerRun {
    const char* name;
    bool chime;
    WaveFile ding;
    WaveFile chimeFile;
    std::vector<Cue> cues;
    // The working folder's name is Shift JIS bytes (テスト), as on an old shared drive.
    bool shiftJisFolder = false;
};

void PrintTo(const TimerRun& run, std::ostream* out) {
    *out << run.name;
}

using ServerKind = SoundServer::Kind;

std::string nameOf(ServerKind kind) {
    return kind == ServerKind::PipeWire ? "PipeWire" : "PulseAudio";
}

// Start page 1, end page 6, one second a page: after START two lead-in ticks, then a page
// turn every second: to page 2 at 3 s, 3 at 4 s, 4 at 5 s, 5 at 6 s and to the end page 6
// at 7 s, where the run ends.
constexpr int kEndOfRunMs = 7000;
constexpr int kEndPage = 6;
const std::vector<Cue> kEveryCue = {{'D', 3000}, {'D', 5000}, {'C', 7000}};
const std::vector<Cue> kEndCueOnly = {{'C', 7000}};
// A run from page 1 to the end page at a second a page, with the chime switch given.
std::string settingsOfRun(int endPage, bool chime) {
    return "100,50,1," + std::to_string(endPage) + ",1," + (chime ? "-1" : "0") + ",\"00:00\"\r\n";
}
// Where such a run has got to at its end: the start page advanced to the end page.
std::string settingsAfterRun(int endPage, bool chime) {
    return "100,50," + std::to_string(endPage) + "," + std::to_string(endPage) + ",1," +
           (chime ? "-1" : "0") + ",";
}

// The cues that a run from page 1 to `endPage` sounds, a second a page, with the chime on:
// the page turn to page p comes p + 1 seconds after START.
std::vector<Cue> cuesOfRun(int endPage) {
    std::vector<Cue> cues;
    for (int page = 2; page < endPage; page += 2) {
        cues.push_back({'D', (page + 1) * 1000});
    }
    cues.push_back({'C', (endPage + 1) * 1000});
    return cues;
}

// A cue heard longer than this is the end cue (the page cue lasts about 0.3 s, the end
// cue about 0.8 s).
constexpr int kLongestPageCueMs = 600;
// The end cue has sounded to its end this long after the run reached its end page.
constexpr int kEndCueOverMs = 1500;
// A cue heard this near its page turn is that page turn's: a quarter of the second a page
// lasts in these runs, so it can be no neighbouring page turn's, nor one that fell due half a
// page earlier. Measured from START for the first cue (when the key went up), from the first
// cue for the later ones. The tests of CuesOnTime hold the cues to the latency instead.
constexpr int kSamePageTurnMs = 250;
// A sound heard this early in a recording began before the recording did.
constexpr int kRecorderStartMs = 50;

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

// The timer on a sound server of its own, recorded from its sink.
class TimerWithSound {
  public:
    explicit TimerWithSound(ServerKind kind)
        : sound(kind == ServerKind::None || SoundServer::available(kind)
                    ? std::make_unique<SoundServer>(kind)
                    : nullptr) {}

    // Starts recording the server's sink; false when it does not record.
    [[nodiscard]] bool record() {
        recording = std::make_unique<SinkRecording>(*sound);
        return recording->waitUntilRecording(10s);
    }

    // Starts the timer on a run from page 1 to `endPage` with the wave files given and
    // presses START, noting where the recording stood then.
    void start(int endPage, bool chime, WaveFile ding = WaveFile::Cue,
               WaveFile chimeFile = WaveFile::Cue, bool shiftJisFolder = false) {
        timer = std::make_unique<TimerUnderTest>(
            x, settingsOfRun(endPage, chime), sound->environment(),
            shiftJisFolder ? "\x83\x65\x83\x58\x83\x67" : "zorabo-run");
        place(ding, "DING.WAV", timer->folder());
        place(chimeFile, "chime.WAV", timer->folder());
        ASSERT_TRUE(timer->launch());
        startPage = timer->controlImage("TEXT2");
        timer->press("space");
        startedAt = std::chrono::steady_clock::now();
        startAt = recording ? recording->position() : 0;
    }

    // Waits until the run has reached its end page (STOP greys again and the page display
    // no longer shows the start page), at most `bound`.
    [[nodiscard]] bool waitForEndPage(std::chrono::milliseconds bound) const {
        return eventually(
            [&] {
                return !timer->looksEnabled("BUTTON2") && timer->controlImage("TEXT2") != startPage;
            },
            bound);
    }

    // Lets the recorder take in the end cue to its end, quits with Ctrl+Q on START and
    // checks that the run got to its end page.
    void quitAfterEndPage(int endPage, bool chime) {
        if (recording) {
            const std::size_t over =
                recording->position() + std::size_t{kEndCueOverMs} * SinkRecording::kRate / 1000;
            ASSERT_TRUE(recording->waitUntilPosition(over, 20s)) << "the recorder stopped";
        }
        timer->press("ctrl+q");
        EXPECT_EQ(timer->waitForExit(10s), 0) << "the timer did not end by Ctrl+Q";
        EXPECT_EQ(settingsBeforeElapsed(timer->folder() / "QX.INI"),
                  settingsAfterRun(endPage, chime))
            << "the reading run did not go on to the end page";
    }

    // The cues recorded from `from` on, in ms after START by the steady clock: when each
    // one's first sample reached the recorder.
    [[nodiscard]] std::vector<Cue> cuesSince(std::size_t from) const {
        std::vector<Cue> cues;
        for (const Burst& b : bursts(recording->since(from), SinkRecording::kRate)) {
            const std::size_t onset = from + std::size_t(b.startMs) * SinkRecording::kRate / 1000;
            cues.push_back(
                {b.lengthMs() > kLongestPageCueMs ? 'C' : 'D', msAfterStart(onset), b.lengthMs()});
        }
        std::ostringstream trace;
        for (const Cue& cue : cues) {
            trace << cue.kind << '@' << cue.atMs << '(' << cue.lengthMs << " ms) ";
        }
        std::cerr << "heard: " << trace.str() << '\n';
        return cues;
    }

    // When the sample at that position of the recording reached the recorder, in ms after
    // START.
    [[nodiscard]] int msAfterStart(std::size_t position) const {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    recording->arrivalOf(position) - startedAt)
                                    .count());
    }

    // Waits until at least `count` cues have been heard since `from`, at most `bound`.
    [[nodiscard]] bool waitForCues(std::size_t from, std::size_t count,
                                   std::chrono::milliseconds bound) const {
        return eventually(
            [&] { return bursts(recording->since(from), SinkRecording::kRate).size() >= count; },
            bound);
    }

    std::unique_ptr<SoundServer> sound;
    XSession x;
    std::unique_ptr<SinkRecording> recording;
    std::unique_ptr<TimerUnderTest> timer;
    QImage startPage;
    std::chrono::steady_clock::time_point startedAt;
    std::size_t startAt = 0;
};

// The cues heard are the ones expected, in their order, each within `toleranceMs` of its page
// turn: the first measured from START, the others from the first.
void expectCuesAtTheirPageTurns(const std::vector<Cue>& heard, const std::vector<Cue>& expected,
                                int toleranceMs = kSamePageTurnMs) {
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].kind, expected[i].kind) << i;
    }
    if (heard.empty()) {
        return;
    }
    EXPECT_NEAR(heard[0].atMs, expected[0].atMs, toleranceMs);
    for (std::size_t i = 1; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].atMs - heard[0].atMs, expected[i].atMs - expected[0].atMs, toleranceMs)
            << i;
    }
}

// The cues heard are page cues two seconds apart, one on every second page turn; one heard
// from the recording's first moment began before it and is left out. A server just started
// and its recorder settle within the first seconds, so their spacing is taken more loosely.
void expectEveryOtherSecond(std::vector<Cue> heard, int recordedFromMs) {
    constexpr int kSettlingMs = 300;
    if (!heard.empty() && heard.front().atMs < recordedFromMs + kRecorderStartMs) {
        heard.erase(heard.begin());
    }
    ASSERT_GE(heard.size(), 2u);
    for (std::size_t i = 1; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].kind, 'D') << i;
        EXPECT_NEAR(heard[i].atMs - heard[i - 1].atMs, 2000, kSettlingMs) << i;
    }
}

// Starts the server (again) while the run goes on: the cues sound from then on.
void expectCuesOnceTheServerIsUp(TimerWithSound& run) {
    run.sound->start();
    ASSERT_TRUE(run.record()) << "the recorder does not record";
    const std::size_t up = run.recording->position();
    ASSERT_TRUE(run.waitForCues(up, 4, 15s)) << "no cue after the server came up";
    expectEveryOtherSecond(run.cuesSince(up), run.msAfterStart(up));
}

class ProgramSounds : public ::testing::TestWithParam<std::tuple<ServerKind, TimerRun>> {
  protected:
    void SetUp() override {
        if (!run.sound) {
            GTEST_SKIP() << "no " << nameOf(std::get<0>(GetParam())) << " is installed";
        }
        ASSERT_TRUE(run.record()) << "the recorder does not record";
    }

    TimerWithSound run{std::get<0>(GetParam())};
};

TEST_P(ProgramSounds, CuesSoundAtTheirPageTurns) {
    const TimerRun& timerRun = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(run.start(kEndPage, timerRun.chime, timerRun.ding, timerRun.chimeFile,
                                      timerRun.shiftJisFolder));
    ASSERT_TRUE(run.waitForEndPage(std::chrono::milliseconds(kEndOfRunMs) + 15s))
        << "the run did not reach its end page";
    ASSERT_NO_FATAL_FAILURE(run.quitAfterEndPage(kEndPage, timerRun.chime));
    expectCuesAtTheirPageTurns(run.cuesSince(run.startAt), timerRun.cues);
}

const auto kServers = ::testing::Values(ServerKind::NullSink, ServerKind::PipeWire);

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramSounds,
    ::testing::Combine(
        kServers,
        ::testing::Values(
            TimerRun{"ChimeOn", true, WaveFile::Cue, WaveFile::Cue, kEveryCue},
            TimerRun{"ChimeOff", false, WaveFile::Cue, WaveFile::Cue, {}},
            TimerRun{"PageCueMissing", true, WaveFile::Missing, WaveFile::Cue, kEndCueOnly},
            TimerRun{"PageCueNotAWave", true, WaveFile::NotAWave, WaveFile::Cue, kEndCueOnly},
            TimerRun{"NoWaveFiles", true, WaveFile::Missing, WaveFile::Missing, {}},
            TimerRun{"FolderNameNotUtf8", true, WaveFile::Cue, WaveFile::Cue, kEveryCue, true})),
    [](const auto& info) {
        return nameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// Whole readings on each server, and the server coming, going and stalling meanwhile.
class LongReadings : public ::testing::TestWithParam<ServerKind> {
  protected:
    void SetUp() override {
        if (!run.sound) {
            GTEST_SKIP() << "no " << nameOf(GetParam()) << " is installed";
        }
    }

    TimerWithSound run{GetParam()};
};

// 25 page cues and the end cue, every one at its page turn.
TEST_P(LongReadings, EveryCueOfAWholeRunSounds) {
    constexpr int kLongRunEndPage = 52;
    ASSERT_TRUE(run.record()) << "the recorder does not record";
    ASSERT_NO_FATAL_FAILURE(run.start(kLongRunEndPage, true));
    ASSERT_TRUE(run.waitForEndPage(std::chrono::seconds(kLongRunEndPage + 1) + 15s))
        << "the run did not reach its end page";
    ASSERT_NO_FATAL_FAILURE(run.quitAfterEndPage(kLongRunEndPage, true));
    const std::vector<Cue> expected = cuesOfRun(kLongRunEndPage);
    ASSERT_EQ(std::count_if(expected.begin(), expected.end(), [](Cue c) { return c.kind == 'D'; }),
              25);
    expectCuesAtTheirPageTurns(run.cuesSince(run.startAt), expected);
}

// The server goes away while cues fall due and comes back more than three seconds later:
// the cues after it is back sound.
TEST_P(LongReadings, CuesSoundAgainAfterTheServerComesBack) {
    constexpr int kEndPage = 40;
    ASSERT_TRUE(run.record()) << "the recorder does not record";
    ASSERT_NO_FATAL_FAILURE(run.start(kEndPage, true));
    ASSERT_TRUE(run.waitForCues(run.startAt, 2, 15s)) << "no cue before the server went away";
    run.recording.reset();
    run.sound->stop();
    std::this_thread::sleep_for(4s);  // two cues fall due while no server is there
    ASSERT_NO_FATAL_FAILURE(expectCuesOnceTheServerIsUp(run));
}

// The timer starts before the sound server (a desktop session starting up): the cues after
// the server is ready sound.
TEST_P(LongReadings, CuesSoundOnceAServerStartsAfterTheTimer) {
    constexpr int kEndPage = 40;
    run.sound->stop();
    ASSERT_NO_FATAL_FAILURE(run.start(kEndPage, true));
    std::this_thread::sleep_for(4s);  // the first cue falls due with no server there
    ASSERT_NO_FATAL_FAILURE(expectCuesOnceTheServerIsUp(run));
}

// The server stops dead for five seconds in which two page cues fall due, three times, and
// each time goes on half a second before the next page cue: the two that fell due are seconds
// old by then and are not heard, and the next one sounds at its page turn.
TEST_P(LongReadings, NoCueThatFellDueInAStallIsHeardWhenTheServerGoesOn) {
    constexpr int kStalls = 3;
    constexpr int kEndPage = 40;
    ASSERT_TRUE(run.record()) << "the recorder does not record";
    ASSERT_NO_FATAL_FAILURE(run.start(kEndPage, true));
    ASSERT_TRUE(run.waitForCues(run.startAt, 1, 15s)) << "no cue before the server stalled";
    // The page cues fall due every two seconds from the first one heard.
    int dueMs = run.cuesSince(run.startAt).front().atMs;
    const auto atMs = [&](int ms) { return run.startedAt + std::chrono::milliseconds(ms); };
    std::size_t lastCueFrom = run.startAt;
    for (int stall = 0; stall < kStalls; ++stall) {
        std::this_thread::sleep_until(atMs(dueMs + 500));
        // The recorder lags behind the server on a busy machine: the last cue has ended in
        // the recording before the stall begins, so that what is heard after it came later.
        ASSERT_TRUE(eventually(
            [&] {
                const std::vector<std::int16_t> recorded = run.recording->since(lastCueFrom);
                const std::vector<Burst> found = bursts(recorded, SinkRecording::kRate);
                const auto recordedMs =
                    static_cast<int>(recorded.size() * 1000 / SinkRecording::kRate);
                return !found.empty() && recordedMs - found.back().endMs >= 100;
            },
            10s))
            << "stall " << stall << ": the last cue does not end in the recording";
        const std::size_t stalledAt = run.recording->position();
        lastCueFrom = stalledAt;
        run.sound->freeze();
        std::this_thread::sleep_until(atMs(dueMs + 5500));
        run.sound->thaw();
        dueMs += 6000;
        ASSERT_TRUE(eventually(
            [&] {
                const std::size_t now = run.recording->position();
                return now > stalledAt && run.msAfterStart(now - 1) > dueMs + kLongestPageCueMs;
            },
            10s))
            << "the recorder stopped";
        const std::vector<Cue> heard = run.cuesSince(stalledAt);
        ASSERT_FALSE(heard.empty()) << "stall " << stall << ": no cue after it";
        EXPECT_EQ(heard.size(), 1u) << "stall " << stall << ": a cue that fell due in it sounded";
        EXPECT_NEAR(heard.back().atMs, dueMs, kSamePageTurnMs) << "stall " << stall;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, LongReadings, kServers,
                         [](const auto& info) { return nameOf(info.param); });

// The cues held to the latency: each one heard within it of its page turn, and no tick held
// up by a stalled server. They run one at a time (see cue_latency.h).
class CuesOnTime : public LongReadings {};

TEST_P(CuesOnTime, EachCueSoundsWithinTheLatencyOfItsPageTurn) {
    ASSERT_TRUE(run.record()) << "the recorder does not record";
    ASSERT_NO_FATAL_FAILURE(run.start(kEndPage, true));
    ASSERT_TRUE(run.waitForEndPage(std::chrono::milliseconds(kEndOfRunMs) + 15s))
        << "the run did not reach its end page";
    ASSERT_NO_FATAL_FAILURE(run.quitAfterEndPage(kEndPage, true));
    expectCuesAtTheirPageTurns(run.cuesSince(run.startAt), kEveryCue, kLatencyMs);
}

// The server stops dead for five seconds while cues fall due: every tick stays on time, so
// the run reaches its end page when it would have anyway, and the cues after go on.
TEST_P(CuesOnTime, AStalledServerHoldsUpNoTick) {
    constexpr int kEndPage = 14;
    ASSERT_TRUE(run.record()) << "the recorder does not record";
    ASSERT_NO_FATAL_FAILURE(run.start(kEndPage, true));
    ASSERT_TRUE(run.waitForCues(run.startAt, 1, 15s)) << "no cue before the server stalled";
    run.sound->freeze();
    std::this_thread::sleep_for(5s);
    run.sound->thaw();
    ASSERT_TRUE(run.waitForEndPage(30s)) << "the run did not reach its end page";
    const auto endedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - run.startedAt);
    // The end page is seen through screenshots, taken a few each second.
    constexpr int kSeenWithinMs = 250;
    EXPECT_NEAR(endedAfter.count(), (kEndPage + 1) * 1000, kLatencyMs + kSeenWithinMs);
    ASSERT_NO_FATAL_FAILURE(run.quitAfterEndPage(kEndPage, true));
    const std::vector<Cue> heard = run.cuesSince(run.startAt);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().kind, 'C') << "the end cue did not sound after the stall";
}

INSTANTIATE_TEST_SUITE_P(Servers, CuesOnTime, kServers,
                         [](const auto& info) { return nameOf(info.param); });

// With no sound server at all the timer runs as it does with one.
TEST(ProgramWithoutSoundServer, RunsAsWithSound) {
    TimerWithSound run{ServerKind::None};
    ASSERT_NO_FATAL_FAILURE(run.start(kEndPage, true));
    ASSERT_TRUE(run.waitForEndPage(std::chrono::milliseconds(kEndOfRunMs) + 15s))
        << "the run did not reach its end page";
    run.quitAfterEndPage(kEndPage, true);
}

}  // namespace
}  // namespace zorabo::support
