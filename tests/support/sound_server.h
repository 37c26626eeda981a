#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace zorabo::support {

// A PulseAudio server of the test's own whose one output is a null sink (record it through
// its monitor), or, without one, an environment where no sound server can be reached at all.
class SoundServer {
  public:
    enum class Kind { NullSink, None };

    // Throws std::runtime_error when the server cannot be started (see available()).
    explicit SoundServer(Kind kind);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Whether this machine can run one: the server and its tools are installed.
    [[nodiscard]] static bool available();

    // The null sink's name; nullopt without a server.
    [[nodiscard]] const std::optional<std::string>& sink() const { return sink_; }
    // "NAME=VALUE" entries that make a program use this server (or find none).
    [[nodiscard]] const std::vector<std::string>& environment() const { return environment_; }
    // Sets them in this process, for sound played by the test itself.
    void applyHere() const;

  private:
    std::string folder_;
    std::vector<std::string> environment_;
    std::unique_ptr<ChildProcess> server_;
    std::optional<std::string> sink_;
};

}  // namespace zorabo::support
