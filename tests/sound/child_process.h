#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorabo {

// A program the test starts and ends. Its standard output can come back through a pipe;
// otherwise it goes where the test's own goes. Ending the object ends the program.
class ChildProcess {
  public:
    struct Launch {
        std::vector<std::string> argv;  // argv[0] is looked up on PATH
        // "NAME=VALUE" entries added to, or replacing, the test's own environment.
        std::vector<std::string> environment;
        std::filesystem::path workingDirectory;  // empty: the test's own
        bool pipeOutput = false;
    };

    // Throws std::runtime_error when it cannot start.
    explicit ChildProcess(const Launch& launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The read end of the output pipe; -1 without one.
    [[nodiscard]] int output() const { return outputFd_; }

    // The exit code once it has ended within the time given (128 + signal when killed).
    [[nodiscard]] std::optional<int> waitFor(std::chrono::milliseconds timeout);
    // Asks it to end (SIGTERM), kills it when it does not within a second, and reaps it.
    void end();

  private:
    pid_t pid_ = -1;
    int outputFd_ = -1;
    std::optional<int> exitCode_;
};

// Runs a program to its end (launched with pipeOutput) and gives its exit code and
// standard output.
struct RunResult {
    int exitCode = -1;
    std::string output;
};
[[nodiscard]] RunResult runToEnd(const ChildProcess::Launch& launch);

}  // namespace zorabo
