// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorabo::support {

using std::chrono::milliseconds;

// An environment with some variables set ("NAME=VALUE") or removed ("NAME").
[[nodiscard]] std::vector<std::string> changedEnvironment(const std::vector<std::string>& base,
                                                          const std::vector<std::string>& changes);
// This process's environment, changed so.
[[nodiscard]] std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

struct Spawn {
    std::vector<std::string> args{};  // args[0] is looked for on PATH
    std::vector<std::string> environment = environmentWith({});
    std::string folder{};     // working directory; empty: this one
    std::string errorFile{};  // receives the standard error; empty: inherited
    bool pipeOutput = false;  // the standard output comes back through output()
};

// A program started by a test, stopped (SIGTERM, then SIGKILL) if it still runs at the end.
class ChildProcess {
  public:
    explicit ChildProcess(const Spawn& spawn);  // throws std::runtime_error
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    // The read end of its standard output; -1 unless piped.
    [[nodiscard]] int output() const { return outputFd_; }

    // Its exit code (128 + signal when killed), or nullopt if it still runs after `bound`.
    [[nodiscard]] std::optional<int> waitForExit(milliseconds bound);
    // Asks it to end, kills it when it does not within three seconds, and reaps it.
    void end();
    // Sends it a signal (SIGSTOP: it stops where it is, SIGCONT: it goes on).
    void signal(int number) const;

  private:
    pid_t pid_ = -1;
    int outputFd_ = -1;
    std::optional<int> exitCode_;
};

struct Output {
    int exitCode = -1;
    std::string text;
};

// Whether a program of that name is on the PATH.
[[nodiscard]] bool onPath(const std::string& program);

// Runs a short command to its end, within `bound`, and gives its standard output.
[[nodiscard]] Output runToEnd(const std::vector<std::string>& args,
                              const std::vector<std::string>& environment,
                              milliseconds bound = milliseconds(20000));

// Tests `condition` every few milliseconds until it holds or `bound` has passed.
[[nodiscard]] bool eventually(const std::function<bool()>& condition, milliseconds bound);

}  // namespace zorabo::support
