// SPDX-License-Identifier: GPL-3.0-or-later
// The whole timer through a long reading with the chime on: what it holds open does not grow
// with the cues, so that its settings are still saved at the end with little room left under
// its limit of open files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "envelope.h"
#include "sink_recording.h"
#include "sound_server.h"
#include "timer_under_test.h"
#include "x_session.h"

namespace zorabo::support {
namespace {

using namespace std::chrono_literals;

int openDescriptors(pid_t pid) {
    const auto fds = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd");
    return static_cast<int>(std::distance(begin(fds), end(fds)));
}

std::size_t cuesHeard(const SinkRecording& recording, std::size_t from) {
    return bursts(recording.since(from), SinkRecording::kRate).size();
}

class ProgramDescriptors : public ::testing::TestWithParam<SoundServer::Kind> {};

TEST_P(ProgramDescriptors, ALongReadingHoldsNoMoreDescriptorsAndStillSaves) {
    if (!SoundServer::available(GetParam())) {
        GTEST_SKIP() << "no sound server of this kind is installed";
    }
    SoundServer sound(GetParam());
    SinkRecording recording(sound);
    ASSERT_TRUE(recording.waitUntilRecording(10s)) << "the recorder does not record";
    XSession x;
    // Start page 1, end page 50, one second a page, chime on: 24 page cues two seconds
    // apart, then the end cue.
    constexpr int kEndPage = 50;
    constexpr std::size_t kCues = 25;
    TimerUnderTest timer(x, "100,50,1,50,1,-1,\"00:00\"\r\n", sound.environment());
    for (const char* name : {"DING.WAV", "chime.WAV"}) {
        std::filesystem::copy_file(std::filesystem::path(ZORABO_ASSETS_DIR) / name,
                                   timer.folder() / name);
    }
    ASSERT_TRUE(timer.launch());
    const std::size_t from = recording.position();
    timer.press("space");

    // Once two cues have sounded, the connection to the server is made and the samples are in
    // its cache: from then on nothing more is opened for good. The limit leaves the program
    // room for what it opens and closes again (the save), but not for one file a cue.
    ASSERT_TRUE(eventually([&] { return cuesHeard(recording, from) >= 2; }, 20s))
        << "no cues heard";
    const int held = openDescriptors(timer.pid());
    constexpr int kRoom = 10;
    const rlimit limit{static_cast<rlim_t>(held + kRoom), static_cast<rlim_t>(held + kRoom)};
    ASSERT_EQ(::prlimit(timer.pid(), RLIMIT_NOFILE, &limit, nullptr), 0);

    int most = held;
    const bool allHeard = eventually(
        [&] {
            most = std::max(most, openDescriptors(timer.pid()));
            return cuesHeard(recording, from) >= kCues;
        },
        std::chrono::seconds(kEndPage + 20));
    ASSERT_TRUE(allHeard) << cuesHeard(recording, from) << " of " << kCues << " cues heard";
    // A cue may hold a descriptor while it is being played; none stays.
    constexpr int kPassing = 2;
    EXPECT_LE(most, held + kPassing) << "held " << held << " after the second cue";
    EXPECT_LE(openDescriptors(timer.pid()), held) << "held " << held << " after the second cue";

    timer.press("ctrl+q");
    EXPECT_EQ(timer.waitForExit(10s), 0) << timer.errorOutput();
    std::ifstream saved(timer.folder() / "QX.INI", std::ios::binary);
    const std::string line{std::istreambuf_iterator<char>(saved), {}};
    EXPECT_EQ(line.substr(0, line.rfind(',') + 1), "100,50,50,50,1,-1,")
        << "the settings were not saved at the end";
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramDescriptors,
                         ::testing::Values(SoundServer::Kind::NullSink,
                                           SoundServer::Kind::PipeWire),
                         [](const auto& info) {
                             return info.param == SoundServer::Kind::PipeWire ? "PipeWire"
                                                                              : "PulseAudio";
                         });

}  // namespace
}  // namespace zorabo::support
