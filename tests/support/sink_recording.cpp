// SPDX-License-Identifier: GPL-3.0-or-later
#include "sink_recording.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zorabo::support {

// value() throws for a server without a sink. The recorder is started before the thread, because
// readAll() uses its output at once.
SinkRecording::SinkRecording(const SoundServer& server)
    : recorder_(std::make_unique<ChildProcess>(
          Spawn{.args = {"parec", "--device=" + server.sink().value() + ".monitor", "--raw",
                         "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=10"},
                .environment = environmentWith(server.environment()),
                .pipeOutput = true})),
      reader_([this] { readAll(); }) {}

SinkRecording::~SinkRecording() {
    // Ending the recorder ends its output, which releases a reader blocked in read(); joining
    // first could wait forever.
    recorder_->end();
    if (reader_.joinable()) {
        reader_.join();
    }
}

bool SinkRecording::waitUntilRecording(std::chrono::milliseconds timeout) const {
    return waitUntilPosition(1, timeout);
}

bool SinkRecording::waitUntilPosition(std::size_t wanted, std::chrono::milliseconds timeout) const {
    // The count is atomic, so this polling never holds up the reader by taking the lock.
    return eventually([&] { return position() >= wanted; }, timeout);
}

std::vector<std::int16_t> SinkRecording::since(std::size_t position) const {
    std::lock_guard lock(mutex_);
    if (position >= samples_.size()) {
        return {};
    }
    return {samples_.begin() + static_cast<std::ptrdiff_t>(position), samples_.end()};
}

std::chrono::steady_clock::time_point SinkRecording::arrivalOf(std::size_t position) const {
    std::lock_guard lock(mutex_);
    // The counts in arrivals_ are running totals in rising order, and positions count from 0. With
    // totals 441 and 882, position 440 belongs to the first read and 441 to the second.
    const auto read = std::upper_bound(
        arrivals_.begin(), arrivals_.end(), position,
        [](std::size_t wanted, const auto& arrival) { return wanted < arrival.first; });
    if (read == arrivals_.end()) {
        return std::chrono::steady_clock::now();
    }
    // The samples of one read were recorded one after the other up to its last.
    const auto before = static_cast<std::int64_t>(read->first - position);
    // With a total of 882, position 441 lies 441 samples before the end of its read: 441 * 1000000
    // / 44100 is 10000, so it arrived 10 ms earlier.
    return read->second - std::chrono::microseconds(before * 1'000'000 / kRate);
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
        // Taken before the lock, so that waiting for since() to finish a copy does not make the
        // arrival look later.
        const auto arrived = std::chrono::steady_clock::now();
        pending.append(buffer, static_cast<std::size_t>(n));
        const std::size_t whole = pending.size() / 2;
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < whole; ++i) {
            const auto lo = static_cast<unsigned char>(pending[2 * i]);
            const auto hi = static_cast<unsigned char>(pending[2 * i + 1]);
            samples_.push_back(static_cast<std::int16_t>(lo | hi << 8));
        }
        pending.erase(0, 2 * whole);
        // A read that completes no sample repeats the previous total; the search in arrivalOf()
        // then finds the earlier entry.
        arrivals_.emplace_back(samples_.size(), arrived);
        // Published last, so that a position seen through position() already has its sample and
        // its arrival stored.
        recorded_ = samples_.size();
    }
}

}  // namespace zorabo::support
