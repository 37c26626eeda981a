// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"

namespace zorabo::support {

// A sound server of the test's own whose one output is a null sink named "zorabo" (record it
// through its monitor): PulseAudio, or PipeWire with its session manager and its PulseAudio
// server on a session bus of its own. Without one (None), an environment where no sound
// server can be reached at all. Either way clients find it on one socket, which stays the
// same when the server is stopped and started again.
class SoundServer {
  public:
    enum class Kind { NullSink, PipeWire, None };

    // Throws std::runtime_error when the server cannot be started (see available()).
    explicit SoundServer(Kind kind);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Whether this machine can run one of that kind: the servers and tools are installed.
    [[nodiscard]] static bool available(Kind kind = Kind::NullSink);

    // The null sink's name; nullopt while no server runs.
    [[nodiscard]] const std::optional<std::string>& sink() const { return sink_; }
    // "NAME=VALUE" entries that make a program use this server (or find none).
    [[nodiscard]] const std::vector<std::string>& environment() const { return environment_; }
    // Sets them in this process, for sound played by the test itself.
    void applyHere() const;

    // Ends the server that clients speak to (PipeWire's PulseAudio server, the rest of
    // PipeWire staying), as when it crashes; start() brings it back on the same socket,
    // with its null sink. Both throw std::runtime_error when they fail.
    void stop();
    void start();
    // Stops the server that clients speak to dead (SIGSTOP), and lets it go on (SIGCONT).
    void freeze() const;
    void thaw() const;

    // The server that clients speak to answers them.
    [[nodiscard]] bool answers() const;

  private:
    [[nodiscard]] std::unique_ptr<ChildProcess> spawn(std::vector<std::string> args,
                                                      const std::string& log) const;
    void signalServer(int signal) const;

    Kind kind_;
    ScratchFolder scratch_{"zorabo-sound"};  // outlives the servers that run in it
    std::string folder_ = scratch_.path().string();
    std::vector<std::string> environment_;
    std::vector<std::string> serverEnvironment_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> pipeWire_;
    std::unique_ptr<ChildProcess> sessionManager_;
    std::unique_ptr<ChildProcess> server_;  // the one clients speak to
    std::optional<std::string> sink_;
};

}  // namespace zorabo::support
