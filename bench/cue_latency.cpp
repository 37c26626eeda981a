// SPDX-License-Identifier: GPL-3.0-or-later
// How long a cue takes from being asked for (what a page-turn tick does) to its first sample at
// the sound server's sink, through the timer's own sound output: the first cue of the process
// (which connects to the server and hands it the samples) and the later ones apart.
//
// usage: zorabo_cue_latency WAVE_FOLDER SINK_MONITOR [CUES] [--reference SAMPLE]
// The sound server is the one the environment names (PULSE_SERVER). Prints tab-separated lines:
// first_ms, later_median_ms, later_max_ms.
//
// With --reference, each cue is instead `pactl play-sample SAMPLE SINK` (the sink whose
// monitor is recorded), a sample already in the server's cache, timed the same way from the
// moment pactl is started: a plain PulseAudio client beside the timer's own output. It also
// prints client_run_median_ms, how long pactl ran (its start, connection and request).
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Starts `pactl play-sample SAMPLE SINK`; when it ended, or nothing when it failed.
std::future<std::optional<Steady::time_point>> playReference(const std::string& sample,
                                                             const std::string& sink) {
    std::vector<std::string> words = {"pactl", "play-sample", sample, sink};
    std::vector<char*> args;
    for (std::string& word : words) {
        args.push_back(word.data());
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "pactl", nullptr, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    return std::async(std::launch::async, [pid]() -> std::optional<Steady::time_point> {
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            return std::nullopt;
        }
        return Steady::now();
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s WAVE_FOLDER SINK_MONITOR [CUES]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int cues = argc > 3 && argv[3][0] != '-' ? std::atoi(argv[3]) : 20;
    std::string reference;
    for (int i = 3; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--reference") {
            reference = argv[i + 1];
        }
    }
    const std::string monitor = argv[2];
    const std::string sink = monitor.substr(0, monitor.rfind(".monitor"));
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
    std::vector<double> clientRuns;
    for (int i = 0; i <= cues; ++i) {
        if (!QTest::qWaitFor([&] { return onsets.quietFor(300); }, 10000)) {
            fprintf(stderr, "the sink does not go quiet\n");
            return 1;
        }
        const auto asked = Steady::now();
        onsets.expectFrom(asked);
        std::future<std::optional<Steady::time_point>> client;
        if (reference.empty()) {
            ding->playFromStart();
        } else {
            client = playReference(reference, sink);
        }
        if (!QTest::qWaitFor([&] { return onsets.onset().has_value(); }, 5000)) {
            fprintf(stderr, "cue %d was not heard\n", i);
            return 1;
        }
        if (client.valid()) {
            const auto ended = client.get();
            if (!ended) {
                fprintf(stderr, "pactl play-sample %s %s failed\n", reference.c_str(),
                        sink.c_str());
                return 1;
            }
            clientRuns.push_back(milliseconds(*ended - asked));
        }
        latencies.push_back(milliseconds(*onsets.onset() - asked));
    }
    // The last cue ends before the sound output does.
    static_cast<void>(QTest::qWaitFor([&] { return onsets.quietFor(300); }, 10000));
    const double first = latencies.front();
    const std::vector<double> later(latencies.begin() + 1, latencies.end());
    printf("first_ms\t%.1f\nlater_median_ms\t%.1f\nlater_max_ms\t%.1f\n", first, median(later),
           *std::max_element(later.begin(), later.end()));
    if (!clientRuns.empty()) {
        printf("client_run_median_ms\t%.1f\n", median(clientRuns));
    }
    return 0;
}
