/*
 * Starts a program with posix_spawnp, optionally with its standard output on a pipe, and sees to
 * it that the program is ended and reaped. The exit code is stored once waitFor() has reaped the
 * process, and from then on neither waitFor() nor end() touches the process id again. runToEnd()
 * reads the pipe until it closes and only then waits, so a program with much output cannot block
 * on a full pipe.
 */
#include "child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zorabo {

namespace {

[[nodiscard]] std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& x : extra) {
            // Compares whole names up to the equals sign, so PATH does not replace PATHEXT.
            replaced = replaced || nameOf(x) == nameOf(entry);
        }
        if (!replaced) {
            result.push_back(entry);
        }
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// The pointers lead into the strings given, which must outlive the result and stay unchanged. The
// closing null is the end mark that argv and envp need.
[[nodiscard]] std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

[[nodiscard]] int exitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A program killed by SIGKILL (9) gives 137, as in a shell.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
    std::vector<std::string> args = launch.argv;
    std::vector<std::string> env = mergedEnvironment(launch.environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.workingDirectory.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, launch.workingDirectory.c_str());
    }
    int pipeFds[2] = {-1, -1};
    if (launch.pipeOutput) {
        // Close-on-exec keeps both pipe ends out of the child, except for the copy that dup2 makes
        // as its standard output.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    }
    const int error = ::posix_spawnp(&pid_, args.at(0).c_str(), &actions, nullptr,
                                     pointers(args).data(), pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end, a reader would never see the end of the output.
    if (pipeFds[1] >= 0) {
        ::close(pipeFds[1]);
    }
    // posix_spawnp returns the error number itself and does not report through errno.
    if (error != 0) {
        if (pipeFds[0] >= 0) {
            ::close(pipeFds[0]);
        }
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
    }
    outputFd_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    end();
    if (outputFd_ >= 0) {
        ::close(outputFd_);
    }
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exitCode_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = exitCodeOf(status);
        } else if (done < 0 && errno != EINTR) {
            // The process can no longer be waited for, so -1 ends the loop here and in later
            // calls.
            exitCode_ = -1;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return exitCode_;
}

void ChildProcess::end() {
    // A reaped process id may belong to another process by now, so it must not be signalled.
    if (exitCode_) {
        return;
    }
    ::kill(pid_, SIGTERM);
    if (!waitFor(std::chrono::seconds(1))) {
        ::kill(pid_, SIGKILL);
        (void)waitFor(std::chrono::seconds(5));
    }
}

RunResult runToEnd(const ChildProcess::Launch& launch) {
    ChildProcess child(launch);
    RunResult result;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(child.output(), buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            result.output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Closing its output does not mean the program has ended. After a minute the result is -1, and
    // the destructor ends the program.
    result.exitCode = child.waitFor(std::chrono::minutes(1)).value_or(-1);
    return result;
}

}  // namespace zorabo
