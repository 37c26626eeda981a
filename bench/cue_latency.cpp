// SPDX-License-Identifier: GPL-3.0-or-later
// How long a cue takes from being asked for (what a page-turn tick does) to its first sample at
// the sound server's sink, through the timer's own sound output: the first cue of the process
// (which connects to the server and hands it the samples) and the later ones apart.
//
// usage: zorabo_cue_latency WAVE_FOLDER SINK_MONITOR [CUES]
// The sound server is the one the environment names (PULSE_SERVER). Prints tab-separated lines:
// first_ms, later_median_ms, later_max_ms.
#include <stdio.h>

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/event_sound_backend.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kRate = 44100;
// A sample above this (-50 dB of full scale) is sound; the sink is silent otherwise.
constexpr int kThreshold = 103;

// The sink's monitor, read as it is recorded: when the first sample above the threshold
// arrived after a given moment, by the steady clock.
class Onsets {
  public:
    explicit Onsets(const std::string& monitor) {
        const std::string command = "exec parec --device=" + monitor +
                                    " --raw --format=s16le --rate=44100 --channels=1 "
                                    "--latency-msec=5";
        pipe_ = popen(command.c_str(), "r");
        reader_ = std::thread([this] { read(); });
    }
    ~Onsets() {
        done_ = true;
        if (pipe_ != nullptr) {
            pclose(pipe_);  // ends parec, and with it the reader
        }
        reader_.join();
    }

    // Waits until the recorder delivers samples.
    [[nodiscard]] bool waitUntilRecording() const {
        for (int i = 0; i < 1000 && samples_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return samples_ > 0;
    }
    void expectFrom(Steady::time_point from) {
        const std::lock_guard lock(mutex_);
        from_ = from;
        onset_.reset();
        quietSince_ = Steady::now();
    }
    [[nodiscard]] std::optional<Steady::time_point> onset() const {
        const std::lock_guard lock(mutex_);
        return onset_;
    }
    // Nothing has sounded for `ms`.
    [[nodiscard]] bool quietFor(int ms) const {
        const std::lock_guard lock(mutex_);
        return Steady::now() - quietSince_ > std::chrono::milliseconds(ms);
    }

  private:
    void read() {
        std::int16_t chunk[256];
        while (!done_) {
            const std::size_t got = fread(chunk, sizeof chunk[0], std::size(chunk), pipe_);
            if (got == 0) {
                return;
            }
            const auto now = Steady::now();
            samples_ += got;
            const std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < got; ++i) {
                if (std::abs(chunk[i]) > kThreshold) {
                    // The sample was at the sink as long before now as the rest of the chunk
                    // lasts.
                    const auto at =
                        now - std::chrono::microseconds(std::int64_t(got - i) * 1'000'000 / kRate);
                    if (!onset_ && at >= from_) {
                        onset_ = at;
                    }
                    quietSince_ = now;
                }
            }
        }
    }

    FILE* pipe_ = nullptr;
    std::thread reader_;
    std::atomic<bool> done_{false};
    std::atomic<std::size_t> samples_{0};
    mutable std::mutex mutex_;
    Steady::time_point from_{};
    Steady::time_point quietSince_{};
    std::optional<Steady::time_point> onset_;
};

double milliseconds(Steady::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s WAVE_FOLDER SINK_MONITOR [CUES]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int cues = argc > 3 ? std::atoi(argv[3]) : 20;
    Onsets onsets(argv[2]);
    if (!onsets.waitUntilRecording()) {
        fprintf(stderr, "the sink's monitor records nothing\n");
        return 1;
    }
    zorabo::EventSoundBackend backend({argv[1]});
    const auto ding = backend.open("DING.WAV");
    if (!ding) {
        fprintf(stderr, "no DING.WAV in %s\n", argv[1]);
        return 1;
    }
    std::vector<double> latencies;
    for (int i = 0; i <= cues; ++i) {
        if (!QTest::qWaitFor([&] { return onsets.quietFor(300); }, 10000)) {
            fprintf(stderr, "the sink does not go quiet\n");
            return 1;
        }
        const auto asked = Steady::now();
        onsets.expectFrom(asked);
        ding->playFromStart();
        if (!QTest::qWaitFor([&] { return onsets.onset().has_value(); }, 5000)) {
            fprintf(stderr, "cue %d was not heard\n", i);
            return 1;
        }
        latencies.push_back(milliseconds(*onsets.onset() - asked));
    }
    // The last cue ends before the sound output does.
    static_cast<void>(QTest::qWaitFor([&] { return onsets.quietFor(300); }, 10000));
    const double first = latencies.front();
    std::vector<double> later(latencies.begin() + 1, latencies.end());
    std::sort(later.begin(), later.end());
    printf("first_ms\t%.1f\nlater_median_ms\t%.1f\nlater_max_ms\t%.1f\n", first,
           later[later.size() / 2], later.back());
    return 0;
}
