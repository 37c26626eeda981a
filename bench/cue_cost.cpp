// SPDX-License-Identifier: GPL-3.0-or-later
// What a cue costs the process beyond its sound, through the timer's own sound output: the
// wake-ups of its threads (the sound thread and the sound library's) per cue, and whether the
// descriptors, threads and memory it holds grow with the number of cues. A wave file of 5 ms
// is played every 10 ms, so that thousands of cues take seconds and none is cut off by the
// next.
//
// usage: zorabo_cue_cost SCRATCH_FOLDER [CUES]
// The sound server is the one the environment names (PULSE_SERVER). Prints tab-separated
// lines: wakeups_per_cue, fds_*, threads_*, rss_*.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "desktop/event_sound_backend.h"
#include "result_line.h"
#include "wave_file.h"

namespace {

using namespace std::chrono_literals;

int entries(const char* folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        static_cast<void>(entry);
        ++n;
    }
    return n;
}

// The process's voluntary context switches (each is a sleep that a wake-up ends), over all
// its threads but the calling one, which only paces the cues.
long wakeupsOfOtherThreads() {
    const std::string self = std::to_string(::gettid());
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:")) {
                total += std::atol(line.c_str() + line.find(':') + 1);
            }
        }
    }
    return total;
}

double rssMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::atof(line.c_str() + line.find(':') + 1) / 1024;
        }
    }
    return 0;
}

struct Held {
    int fds;
    int threads;
    double rss;
};

Held held() {
    return {entries("/proc/self/fd"), entries("/proc/self/task"), rssMiB()};
}

}  // namespace

int main(int argc, char** argv) {
    using zorabo::bench::fixed;
    using zorabo::bench::printResult;
    if (argc < 2) {
        fprintf(stderr, "usage: %s SCRATCH_FOLDER [CUES]\n", argv[0]);
        return 2;
    }
    const int cues = argc > 2 ? std::atoi(argv[2]) : 2000;
    constexpr int kSettlingCues = 20;  // the connection made and the samples cached
    zorabo::writeSilentWave(std::filesystem::path(argv[1]) / "SHORT.WAV", 5);
    zorabo::EventSoundBackend backend({argv[1]});
    const auto cue = backend.open("SHORT.WAV");
    if (!cue) {
        fprintf(stderr, "SHORT.WAV cannot be opened in %s\n", argv[1]);
        return 1;
    }
    for (int i = 0; i < kSettlingCues; ++i) {
        cue->playFromStart();
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(500ms);
    const Held before = held();
    const long wakeupsBefore = wakeupsOfOtherThreads();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < cues; ++i) {
        cue->playFromStart();
        std::this_thread::sleep_until(start + (i + 1) * 10ms);
    }
    std::this_thread::sleep_for(500ms);  // the last cues served
    const long wakeups = wakeupsOfOtherThreads() - wakeupsBefore;
    const Held after = held();
    printResult("wakeups_per_cue", fixed(static_cast<double>(wakeups) / cues, 2), "/cue",
                std::to_string(wakeups) + " in " + std::to_string(cues) +
                    " cues, the sound thread and the sound library's");
    printResult("fds_before", std::to_string(before.fds), "fds",
                "after " + std::to_string(kSettlingCues) + " cues");
    printResult("fds_after", std::to_string(after.fds), "fds",
                "after " + std::to_string(cues) + " more; goal: = before");
    printResult("threads_before", std::to_string(before.threads), "threads");
    printResult("threads_after", std::to_string(after.threads), "threads", "goal: = before");
    printResult("rss_before", fixed(before.rss, 2), "MiB");
    printResult("rss_after", fixed(after.rss, 2), "MiB");
    return 0;
}
