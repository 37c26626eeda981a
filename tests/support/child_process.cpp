// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zorabo::support {

namespace {
using Clock = std::chrono::steady_clock;

// Builds the null-terminated array that posix_spawnp expects. The pointers refer into `strings`,
// which must outlive the result unchanged; two strings give three entries.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (const std::string& s : strings) {
        result.push_back(const_cast<char*>(s.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

// Follows the shell's convention: exit(3) gives 3, and death by SIGKILL (9) gives 137.
int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Rounds up, so 0.2 ms left counts as 1 ms and not as time out. A deadline already passed gives 0,
// since poll() takes a negative timeout as no limit.
milliseconds leftUntil(Clock::time_point deadline) {
    return std::max(std::chrono::ceil<milliseconds>(deadline - Clock::now()), milliseconds(0));
}
}  // namespace

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> current;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        current.emplace_back(*entry);
    }
    return changedEnvironment(current, changes);
}

std::vector<std::string> changedEnvironment(const std::vector<std::string>& base,
                                            const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    // Leaves out each base entry that a change names; the changes are appended afterwards. Base
    // A=1, B=2 with changes A=3, B gives just A=3. Names are compared whole, up to the first '='.
    for (const std::string& variable : base) {
        bool changed = false;
        for (const std::string& change : changes) {
            changed = changed || nameOf(change) == nameOf(variable);
        }
        if (!changed) {
            result.push_back(variable);
        }
    }
    for (const std::string& change : changes) {
        // "NAME=" sets an empty value, while "NAME" has done its work by removing the variable
        // above.
        if (change.find('=') != std::string::npos) {
            result.push_back(change);
        }
    }
    return result;
}

ChildProcess::ChildProcess(const Spawn& spawn) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these actions in the order they are added, so a relative errorFile is
    // opened inside the new folder.
    if (!spawn.folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, spawn.folder.c_str());
    }
    if (!spawn.errorFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, spawn.errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    int pipeFds[2] = {-1, -1};
    if (spawn.pipeOutput) {
        // O_CLOEXEC keeps the pipe's own descriptors out of started programs; the dup2 below gives
        // the child a copy without that flag as its standard output.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            throw std::runtime_error("no pipe");
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    }
    const auto args = pointers(spawn.args);
    const auto environment = pointers(spawn.environment);
    const int failed =
        posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its writing end, or read() would never see the end of the output
    // after the child exits.
    if (pipeFds[1] >= 0) {
        close(pipeFds[1]);
    }
    if (failed != 0) {
        // A constructor that throws runs no destructor, so the reading end is closed here.
        if (pipeFds[0] >= 0) {
            close(pipeFds[0]);
        }
        throw std::runtime_error("cannot start " + spawn.args[0] + ": " + std::strerror(failed));
    }
    outputFd_ = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    end();
    if (outputFd_ >= 0) {
        close(outputFd_);
    }
}

void ChildProcess::signal(int number) const {
    kill(pid_, number);
}

void ChildProcess::end() {
    // This also reaps a child that has already ended. After that its pid may belong to another
    // process, so no signal is sent, and a second end() does nothing.
    if (waitForExit(milliseconds(0))) {
        return;
    }
    kill(pid_, SIGTERM);
    if (!waitForExit(milliseconds(3000))) {
        kill(pid_, SIGKILL);
        static_cast<void>(waitForExit(milliseconds(3000)));
    }
}

std::optional<int> ChildProcess::waitForExit(milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    // waitpid reports an exit only once, so the code is kept and later calls return it at once.
    // With a bound of 0 waitpid is still tried once.
    while (!exitCode_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = exitCodeOf(status);
        } else if (done < 0 && errno != EINTR) {
            // There is no such child to wait for, so its code stays unknown and -1 ends the
            // waiting.
            exitCode_ = -1;
        } else if (Clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(milliseconds(5));
        }
    }
    return exitCode_;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

Output runToEnd(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                milliseconds bound) {
    Output output;
    ChildProcess child({.args = args, .environment = environment, .pipeOutput = true});
    // One deadline covers both the reading and the exit: of 20 s, 19 s spent reading leave 1 s for
    // the exit. When time runs out, the text read so far is kept, exitCode is -1 and the child's
    // destructor ends the program.
    const auto deadline = Clock::now() + bound;
    char buffer[4096];
    for (;;) {
        pollfd ready{child.output(), POLLIN, 0};
        const int left = static_cast<int>(leftUntil(deadline).count());
        if (left <= 0 || poll(&ready, 1, left) <= 0) {
            break;
        }
        const ssize_t got = read(child.output(), buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        output.text.append(buffer, static_cast<std::size_t>(got));
    }
    output.exitCode = child.waitForExit(leftUntil(deadline)).value_or(-1);
    return output;
}

bool eventually(const std::function<bool()>& condition, milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        // Tested before the clock is looked at, so the condition gets one try even with a bound of
        // 0, and a last one after the final sleep.
        if (condition()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
}

}  // namespace zorabo::support
