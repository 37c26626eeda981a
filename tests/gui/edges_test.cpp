// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "end_to_end.h"

namespace zorabo::support {
namespace {

using std::chrono::milliseconds;

// Start page 12, end page 14, 1 s a page, chime off: a run reads two pages and stops.
const std::string kSettings = "100,50,12,14,1,0,\"00:00\"\r\n";

// The edges of how the timer is started and ended that once lost the pages read: each
// row starts the timer its way, reads two pages, does what the row is about, closes the
// window and finds the start page saved two pages on.
class AtTheEdges;

struct Edge {
    const char* name;
    std::function<void(AtTheEdges&)> beforeStart = [](AtTheEdges&) {};
    std::function<void(AtTheEdges&)> afterTwoPages = [](AtTheEdges&) {};
    std::function<void(AtTheEdges&)> afterTheEnd = [](AtTheEdges&) {};
};

void PrintTo(const Edge& edge, std::ostream* out) {
    *out << edge.name;
}

class AtTheEdges : public EndToEndTest<testing::TestWithParam<Edge>> {
  public:
    using EndToEndTest::noSound;
    using EndToEndTest::timer;
    using EndToEndTest::x;

    void TearDown() override {
        if (heldLock >= 0) {
            ::close(heldLock);
        }
        elsewhere.reset();
        EndToEndTest::TearDown();
    }

    // The process of the timer's window, as the window tells it.
    [[nodiscard]] pid_t programPid() const {
        return std::stoi(x->tool({"xdotool", "getwindowpid", timer->windowId()}).text);
    }

    [[nodiscard]] std::vector<std::string> environment() const {
        return changedEnvironment(x->environment(), noSound.environment());
    }

    std::unique_ptr<TimerUnderTest> elsewhere;  // a timer in another folder
    int heldLock = -1;                          // a lock another process holds
};

TEST_P(AtTheEdges, TheTwoPagesReadAreSaved) {
    timer = std::make_unique<TimerUnderTest>(*x, kSettings, noSound.environment());
    GetParam().beforeStart(*this);
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(timer->launch());
    runToTheEndPage();
    GetParam().afterTwoPages(*this);
    ASSERT_TRUE(timer->waitUntilActive());
    timer->press("alt+F4");
    expectEnded(0);
    GetParam().afterTheEnd(*this);
    EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,14,14,1,0"));
}

// The user namespace and mount namespace of its own a command runs in to mount what it
// likes; it goes first in the command. Skips the test where the system allows none.
std::vector<std::string> ownMounts() {
    const std::vector<std::string> prefix{"unshare", "--user", "--map-root-user", "--mount"};
    std::vector<std::string> tryIt = prefix;
    tryIt.emplace_back("true");
    if (runToEnd(tryIt, environmentWith({})).exitCode != 0) {
        return {};
    }
    return prefix;
}

// A second start in the folder, its way: it ends at once with exit code 0, touching
// nothing, saying so in one line, which is returned; the first timer runs on.
std::string startAgainInTheFolder(AtTheEdges& t, std::vector<std::string> command,
                                  const std::vector<std::string>& environment) {
    const std::filesystem::path said =
        t.timer->folder().parent_path() / (t.timer->folder().filename().string() + "-second");
    ChildProcess second(Spawn{.args = std::move(command),
                              .environment = changedEnvironment(t.environment(), environment),
                              .folder = t.timer->folder().string(),
                              .errorFile = said.string()});
    EXPECT_EQ(second.waitForExit(milliseconds(15000)), std::optional<int>(0));
    std::ifstream in(said);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(said);
    EXPECT_THAT(text, testing::StartsWith("zorabo: a timer runs in this folder already"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(t.timer->settingsFile(), kSettings);
    EXPECT_FALSE(t.timer->waitForExit(milliseconds(0)).has_value()) << "the first timer ended";
    return text;
}

// A second start in the folder: the first timer's window comes to the front; a timer in
// another folder runs on its own.
void startTwiceInTheFolder(AtTheEdges& t) {
    t.elsewhere = std::make_unique<TimerUnderTest>(*t.x, kSettings, t.noSound.environment());
    ASSERT_TRUE(t.elsewhere->launch());  // active now, over the first
    EXPECT_THAT(startAgainInTheFolder(t, {ZORABO_PROGRAM}, {}),
                testing::HasSubstr("its window is brought to the front"));
    EXPECT_TRUE(t.timer->waitUntilActive()) << "the first timer's window is not active";
    EXPECT_FALSE(t.elsewhere->waitForExit(milliseconds(0)).has_value());
}

// The one or the other start of the two without a runtime folder it can use: the second
// still finds the first and ends, whether it reaches the first's window or not.
void startAgainWithoutTheRuntimeFolder(AtTheEdges& t) {
    startAgainInTheFolder(t, {ZORABO_PROGRAM}, {"XDG_RUNTIME_DIR"});
}

void startAgainWithTheRuntimeFolder(AtTheEdges& t) {
    startAgainInTheFolder(t, {ZORABO_PROGRAM}, {});
}

void startAgainOnARuntimeFolderTooLongForASocket(AtTheEdges& t) {
    const std::filesystem::path deep =
        std::filesystem::path(t.x->runtimeFolder()) / std::string(110, 'r');
    std::filesystem::create_directory(deep);
    std::filesystem::permissions(deep, std::filesystem::perms::owner_all);
    startAgainInTheFolder(t, {ZORABO_PROGRAM}, {"XDG_RUNTIME_DIR=" + deep.string()});
}

// The runtime folder, mounted read-only for the second start alone.
void startAgainOnAReadOnlyRuntimeFolder(AtTheEdges& t) {
    std::vector<std::string> command = ownMounts();
    if (command.empty()) {
        GTEST_SKIP() << "no user namespaces here to mount a folder read-only in";
    }
    command.insert(command.end(), {"sh", "-c",
                                   "mount --bind -o ro \"$XDG_RUNTIME_DIR\" \"$XDG_RUNTIME_DIR\" "
                                   "&& exec \"$0\"",
                                   ZORABO_PROGRAM});
    startAgainInTheFolder(t, command, {});
}

// Without a runtime folder the first says nothing of it, Qt neither.
void expectNothingSaidOfTheRuntimeFolder(AtTheEdges& t) {
    EXPECT_THAT(t.timer->errorOutput(), testing::Not(testing::HasSubstr("QStandardPaths")));
}

// A timer of the folder killed with SIGKILL, its lock and its socket file left behind.
void killATimerFirst(AtTheEdges& t) {
    ASSERT_TRUE(t.timer->start());
    ASSERT_EQ(kill(t.programPid(), SIGKILL), 0);
    ASSERT_EQ(t.timer->waitForExit(milliseconds(15000)), std::optional<int>(128 + SIGKILL));
    ASSERT_TRUE(eventually(
        [&] {
            return t.x->tool({"xdotool", "search", "--onlyvisible", "--name", "^Zorabo$"})
                .text.empty();
        },
        milliseconds(15000)));
}

const std::string kMoved = "-moved";

void renameTheFolder(AtTheEdges& t) {
    std::filesystem::rename(t.timer->folder(), t.timer->folder().string() + kMoved);
}

// The file is in the folder where it is now, nothing where it was; then it goes back to be
// looked at and cleared away.
void expectSavedInTheMovedFolder(AtTheEdges& t) {
    EXPECT_FALSE(std::filesystem::exists(t.timer->folder()));
    std::filesystem::rename(t.timer->folder().string() + kMoved, t.timer->folder());
}

// The timer runs in a folder on a tmpfs of 256 KiB of its own (a mount namespace of its
// own); its file is copied out when it has ended.
void startOnASmallDisk(AtTheEdges& t) {
    std::vector<std::string> command = ownMounts();
    if (command.empty()) {
        GTEST_SKIP() << "no user namespaces here to mount a tmpfs in";
    }
    command.insert(command.end(),
                   {"sh", "-c",
                    "mkdir disk && mount -t tmpfs -o size=256k tmpfs disk && cp QX.INI disk/ "
                    "&& cd disk && \"$0\"; code=$?; cp QX.INI ../QX.INI; exit $code",
                    ZORABO_PROGRAM});
    t.timer->startWith(command, {});
}

void fillTheDisk(AtTheEdges& t) {
    const std::string filler = "/proc/" + std::to_string(t.programPid()) + "/root" +
                               (t.timer->folder() / "disk" / "filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << filler << ": " << std::strerror(errno);
    const std::array<char, 4096> block{};
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    const int error = errno;
    ::close(fd);
    ASSERT_EQ(error, ENOSPC);
}

// The status line of a signal mask of the process holds the signal.
bool inMask(pid_t pid, const std::string& mask, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(mask + ":", 0) == 0) {
            return ((std::stoull(line.substr(mask.size() + 1), nullptr, 16) >> (signal - 1)) & 1) !=
                   0;
        }
    }
    return false;
}

void hangUpIgnored(AtTheEdges& t) {
    const pid_t pid = t.programPid();
    EXPECT_TRUE(inMask(pid, "SigIgn", SIGHUP));
    EXPECT_TRUE(inMask(pid, "SigCgt", SIGTERM));
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    EXPECT_FALSE(t.timer->waitForExit(milliseconds(1000)).has_value()) << "SIGHUP ended it";
}

void holdTheTemporaryFilesLock(AtTheEdges& t) {
    t.heldLock =
        ::open((t.timer->folder() / "QX.INI.tmp").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(t.heldLock, 0);
    ASSERT_EQ(::flock(t.heldLock, LOCK_EX), 0);
}

const Edge kEdges[] = {
    {.name = "StartedTwiceInTheFolder", .afterTwoPages = startTwiceInTheFolder},
    {.name = "StartedAgainWithoutARuntimeFolder",
     .afterTwoPages = startAgainWithoutTheRuntimeFolder},
    {.name = "StartedAgainOnAReadOnlyRuntimeFolder",
     .afterTwoPages = startAgainOnAReadOnlyRuntimeFolder},
    {.name = "StartedAgainOnARuntimeFolderTooLongForASocket",
     .afterTwoPages = startAgainOnARuntimeFolderTooLongForASocket},
    {.name = "StartedFirstWithoutARuntimeFolder",
     .beforeStart =
         [](AtTheEdges& t) { t.timer->startWith({ZORABO_PROGRAM}, {"XDG_RUNTIME_DIR"}); },
     .afterTwoPages = startAgainWithTheRuntimeFolder,
     .afterTheEnd = expectNothingSaidOfTheRuntimeFolder},
    {.name = "StartedAfterATimerKilledInTheFolder", .beforeStart = killATimerFirst},
    {.name = "TheFolderRenamedWhileRunning",
     .afterTwoPages = renameTheFolder,
     .afterTheEnd = expectSavedInTheMovedFolder},
    {.name = "TheDiskFilledWhileRunning",
     .beforeStart = startOnASmallDisk,
     .afterTwoPages = fillTheDisk},
    {.name = "StartedWithSighupIgnored",
     .beforeStart =
         [](AtTheEdges& t) {
             t.timer->startWith({"nohup", ZORABO_PROGRAM}, {});
         },
     .afterTwoPages = hangUpIgnored},
    {.name = "AnotherProcessHoldsTheTemporaryFilesLock",
     .afterTwoPages = holdTheTemporaryFilesLock},
};

INSTANTIATE_TEST_SUITE_P(Real, AtTheEdges, testing::ValuesIn(kEdges),
                         [](const testing::TestParamInfo<Edge>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zorabo::support
