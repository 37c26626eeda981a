// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "sound_server.h"

namespace zorabo::support {

// What a sound server of the test's own plays into its sink, recorded from the sink's monitor as
// mono 16-bit samples at 44.1 kHz from the moment the recording starts.
class SinkRecording {
  public:
    static constexpr int kRate = 44100;

    explicit SinkRecording(const SoundServer& server);  // a server with a sink
    ~SinkRecording();
    SinkRecording(const SinkRecording&) = delete;
    SinkRecording& operator=(const SinkRecording&) = delete;

    // Samples recorded so far: where the recording stands now, in samples. The recorder
    // takes a moment (about 2 s) to start; from then on this follows the sink closely.
    [[nodiscard]] std::size_t position() const { return recorded_.load(); }
    // Waits up to timeout for the recording to start; whether it has.
    [[nodiscard]] bool waitUntilRecording(std::chrono::milliseconds timeout) const;
    // Waits up to timeout until the recording reaches `position`; whether it has.
    [[nodiscard]] bool waitUntilPosition(std::size_t position,
                                         std::chrono::milliseconds timeout) const;

    // What has been recorded from that position on.
    [[nodiscard]] std::vector<std::int16_t> since(std::size_t position) const;
    // When the sample at that position (one recorded already) reached the recorder, by the
    // steady clock. A server that drops samples under load shortens the recording, not this.
    [[nodiscard]] std::chrono::steady_clock::time_point arrivalOf(std::size_t position) const;

  private:
    void readAll();

    std::unique_ptr<ChildProcess> recorder_;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    // For each read, how many samples had arrived with it and when.
    std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> arrivals_;
    std::atomic<std::size_t> recorded_{0};
    std::thread reader_;  // last: it reads all of the above from its first moment
};

}  // namespace zorabo::support
