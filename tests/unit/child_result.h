// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

namespace zorabo {

// Runs `work` in a child process and gives back the text it returned, or a note of how the
// child ended when it returned none.
template <typename Work>
[[nodiscard]] std::string inChildProcess(Work work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string result = work();
        const bool written = ::write(pipeEnds[1], result.data(), result.size()) ==
                             static_cast<ssize_t>(result.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string result;
    std::array<char, 512> buffer;
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0) {
        result.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return "the child process failed: " + result;
    }
    return result;
}

}  // namespace zorabo
