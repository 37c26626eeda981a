/*
 * Records what a sink plays by running parec on the sink's monitor and reading its raw output on a
 * background thread. readAll() turns the bytes into samples under mutex_ and then publishes their
 * count in recorded_, while since() copies samples out under the same lock. The recorder has to be
 * ended before the thread is joined.
 */
#include "sink_recording.h"

#include <unistd.h>

#include <cerrno>

namespace zorabo {

SinkRecording::SinkRecording(const std::string& sink)
    : recorder_(std::make_unique<ChildProcess>(ChildProcess::Launch{
          .argv = {"parec", "--device=" + sink + ".monitor", "--raw", "--format=s16le",
                   "--rate=44100", "--channels=1", "--latency-msec=10"},
          .environment = {},
          .workingDirectory = {},
          .pipeOutput = true})),
      reader_([this] { readAll(); }) {}

SinkRecording::~SinkRecording() {
    // The reader may be blocked in read(); the recorder's exit ends the output and lets it return,
    // so joining first could wait forever.
    recorder_->end();
    if (reader_.joinable()) {
        reader_.join();
    }
}

bool SinkRecording::waitUntilRecording(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (position() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return position() > 0;
}

std::vector<std::int16_t> SinkRecording::since(std::size_t position) const {
    std::lock_guard lock(mutex_);
    if (position >= samples_.size()) {
        return {};
    }
    return {samples_.begin() + static_cast<std::ptrdiff_t>(position), samples_.end()};
}

void SinkRecording::readAll() {
    char buffer[4096];
    std::string pending;  // an odd byte waits for its partner
    for (;;) {
        const ssize_t n = ::read(recorder_->output(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        const std::size_t whole = pending.size() / 2;
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < whole; ++i) {
            const auto lo = static_cast<unsigned char>(pending[2 * i]);
            const auto hi = static_cast<unsigned char>(pending[2 * i + 1]);
            // The low byte comes first: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF give 65535,
            // which the cast turns into -1.
            samples_.push_back(static_cast<std::int16_t>(lo | hi << 8));
        }
        pending.erase(0, 2 * whole);
        recorded_ = samples_.size();
    }
}

}  // namespace zorabo
