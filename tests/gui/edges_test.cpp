// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

void closeTheWindow(AtTheEdges& t);

struct Edge {
    const char* name;
    std::function<void(AtTheEdges&)> beforeStart = [](AtTheEdges&) {};
    std::function<void(AtTheEdges&)> afterTwoPages = [](AtTheEdges&) {};
    std::function<void(AtTheEdges&)> end = closeTheWindow;
    std::function<void(AtTheEdges&)> afterTheEnd = [](AtTheEdges&) {};
    int exitCode = 0;
    bool savesThePages = true;  // false: the row checks what became of the file itself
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
        for (const int connection : connections) {
            ::close(connection);
        }
        if (killer.joinable()) {
            killer.join();
        }
        holder.reset();
        otherUser.reset();
        if (stoppedBus) {
            stoppedBus->daemon().signal(SIGCONT);
            stoppedBus.reset();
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
    std::unique_ptr<ChildProcess> otherUser;    // what another local user runs
    std::unique_ptr<ChildProcess> holder;       // a timer of the folder started before
    std::thread killer;                         // ends the holder at the moment it waits for
    std::vector<int> connections;               // idle connections to the timer's socket
    std::unique_ptr<SessionBus> stoppedBus;     // a session bus whose daemon is stopped
    milliseconds launched{};                    // how long the start took to its window
};

void closeTheWindow(AtTheEdges& t) {
    ASSERT_TRUE(t.timer->waitUntilActive());
    t.timer->press("alt+F4");
}

void endWithSigterm(AtTheEdges& t) {
    ASSERT_EQ(kill(t.programPid(), SIGTERM), 0);
}

TEST_P(AtTheEdges, TheTwoPagesReadAreSaved) {
    timer = std::make_unique<TimerUnderTest>(*x, kSettings, noSound.environment());
    GetParam().beforeStart(*this);
    if (IsSkipped()) {
        return;
    }
    const auto startedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(timer->launch());
    launched =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - startedAt);
    runToTheEndPage();
    ASSERT_NO_FATAL_FAILURE(GetParam().afterTwoPages(*this));
    ASSERT_NO_FATAL_FAILURE(GetParam().end(*this));
    expectEnded(GetParam().exitCode);
    GetParam().afterTheEnd(*this);
    if (GetParam().savesThePages) {
        EXPECT_THAT(timer->settingsFile().value_or(""), savedWith("100,50,14,14,1,0"));
    }
}

// Runs a command as another local user (nobody); the test needs root to become one.
std::vector<std::string> asAnotherUser(std::vector<std::string> command) {
    std::vector<std::string> as{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    as.insert(as.end(), command.begin(), command.end());
    return as;
}

bool mayActAsAnotherUser() {
    return ::geteuid() == 0 && onPath("setpriv");
}

// Another user holds an flock on the working folder, which anyone who may read it can take.
void anotherUserLocksTheFolder(AtTheEdges& t) {
    if (!mayActAsAnotherUser()) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    std::filesystem::permissions(t.timer->folder(), std::filesystem::perms(0755));
    t.otherUser = std::make_unique<ChildProcess>(
        // One process that holds the lock and ends with the test: its shell opens the folder,
        // flock(1) locks that descriptor, and the sleep that replaces the shell keeps it.
        Spawn{.args = asAnotherUser({"sh", "-c", "exec 9<\"$0\" && flock 9 && exec sleep 600",
                                     t.timer->folder().string()})});
    // Each try opens the folder anew: a lock it got goes with the descriptor.
    const bool held = eventually(
        [&t] {
            const int folder =
                ::open(t.timer->folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool taken = ::flock(folder, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(folder);
            return taken;
        },
        milliseconds(10000));
    ASSERT_TRUE(held) << "the other user's lock was not taken";
}

// The folder is shared as the system's temporary folder is (sticky, anyone may write to
// it); another user puts a link where the settings file was, to a file of the reader's.
std::filesystem::path notesOf(AtTheEdges& t) {
    return t.timer->folder().string() + "-notes";
}

const std::string kNotes = "the reader's own notes\n";

void shareTheFolder(AtTheEdges& t) {
    if (!mayActAsAnotherUser()) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    std::filesystem::permissions(t.timer->folder(), std::filesystem::perms(01777));
    std::ofstream(notesOf(t)) << kNotes;
    std::filesystem::permissions(notesOf(t), std::filesystem::perms(0600));
}

void anotherUserLinksTheSettingsFile(AtTheEdges& t) {
    std::filesystem::remove(t.timer->folder() / "QX.INI");
    ASSERT_EQ(runToEnd(asAnotherUser({"ln", "-s", notesOf(t).string(),
                                      (t.timer->folder() / "QX.INI").string()}),
                       environmentWith({}))
                  .exitCode,
              0);
}

// The save ends in the error report naming the link and its owner; its button ends it once
// the report is the active window.
void closeToTheErrorReport(AtTheEdges& t) {
    const pid_t pid = t.programPid();
    closeTheWindow(t);
    EXPECT_TRUE(eventually(
        [&] {
            const std::string said = t.timer->errorOutput();
            return said.find("QX.INI") != std::string::npos &&
                   said.find("nobody") != std::string::npos;
        },
        milliseconds(10000)))
        << t.timer->errorOutput();
    ASSERT_TRUE(eventually(
        [&] {
            const std::string active = t.x->tool({"xdotool", "getactivewindow"}).text;
            return !active.empty() && active.find(t.timer->windowId()) == std::string::npos &&
                   t.x->tool({"xdotool", "getactivewindow", "getwindowpid"}).text ==
                       std::to_string(pid) + "\n";
        },
        milliseconds(10000)))
        << "the error report is not the active window";
    EXPECT_EQ(t.x->tool({"xdotool", "key", "Return"}).exitCode, 0);
}

void expectTheNotesUntouched(AtTheEdges& t) {
    std::ifstream in(notesOf(t));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, kNotes);
    EXPECT_TRUE(std::filesystem::is_symlink(t.timer->folder() / "QX.INI"));
    std::filesystem::remove(notesOf(t));
}

// The timer's socket, under the limit of descriptors most sessions have.
void startUnderTheUsualDescriptorLimit(AtTheEdges& t) {
    t.timer->startWith({"sh", "-c", "ulimit -n 1024 && exec \"$0\"", ZORABO_PROGRAM}, {});
}

// The user time and system time the process has had, in clock ticks.
long long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::stoll(field);
        }
    }
    return ticks;
}

// 1100 connections to the timer's socket that never say what they want, more than the
// timer may have descriptors: it stays idle, and its save still has the descriptors it needs.
void floodTheSocket(AtTheEdges& t) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    constexpr rlim_t kConnections = 1100;
    if (limit.rlim_max < kConnections + 100) {
        GTEST_SKIP() << "this test may not have 1100 descriptors";
    }
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    struct stat folder {};
    ASSERT_EQ(::stat(t.timer->folder().c_str(), &folder), 0);
    char name[64];
    std::snprintf(name, sizeof name, "/zorabo-%llx-%llx.socket",
                  static_cast<unsigned long long>(folder.st_dev),
                  static_cast<unsigned long long>(folder.st_ino));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = t.x->runtimeFolder() + name;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (rlim_t i = 0; i < kConnections; ++i) {
        const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(connection, 0) << std::strerror(errno);
        t.connections.push_back(connection);
        // Those beyond the timer's queue find it full, and stay as they are.
        static_cast<void>(
            ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    }
    const pid_t pid = t.programPid();
    const long long before = cpuTicks(pid);
    const auto from = std::chrono::steady_clock::now();
    // A stretch of plain time to measure the timer's use of the processor over.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const double share =
        100.0 * static_cast<double>(cpuTicks(pid) - before) / ::sysconf(_SC_CLK_TCK) / seconds;
    EXPECT_LT(share, 5.0) << "per cent of a processor while the connections stay idle";
}

// The session bus listens but its daemon is stopped: connecting to it would wait for ever.
void stopTheSessionBus(AtTheEdges& t) {
    if (!onPath("dbus-daemon")) {
        GTEST_SKIP() << "no dbus-daemon";
    }
    t.stoppedBus = std::make_unique<SessionBus>(
        environmentWith({}), t.timer->folder().string() + "-bus.log", SessionBus::Activation::None);
    t.stoppedBus->daemon().signal(SIGSTOP);
    t.timer->startWith({ZORABO_PROGRAM}, {"DBUS_SESSION_BUS_ADDRESS=" + t.stoppedBus->address()});
}

void expectTheWindowWithinFiveSeconds(AtTheEdges& t) {
    EXPECT_LT(t.launched, milliseconds(5000));
}

// The process of a start, other than `other`, that works in the folder and waits for an
// answer on a socket; 0 while there is none.
pid_t waitingStartIn(const std::filesystem::path& folder, pid_t other) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == other) {
            continue;
        }
        std::error_code gone;
        if (std::filesystem::read_symlink(entry.path() / "cwd", gone) != folder || gone) {
            continue;
        }
        std::ifstream wchan(entry.path() / "wchan");
        std::string waits;
        wchan >> waits;
        if (waits.find("poll") != std::string::npos) {
            return std::stoi(name);
        }
    }
    return 0;
}

// A timer of the folder stops, and is killed while the next start waits for its answer.
void killTheTimerWhileTheNextStartWaits(AtTheEdges& t) {
    t.holder = std::make_unique<ChildProcess>(Spawn{.args = {ZORABO_PROGRAM},
                                                    .environment = t.environment(),
                                                    .folder = t.timer->folder().string()});
    const pid_t holder = t.holder->pid();
    std::string window;
    ASSERT_TRUE(eventually(
        [&] {
            window = t.x->tool({"xdotool", "search", "--onlyvisible", "--pid",
                                std::to_string(holder), "--name", "^Zorabo$"})
                         .text;
            return !window.empty();
        },
        milliseconds(15000)));
    t.holder->signal(SIGSTOP);
    // Out of sight, so that the next timer's window is told from it even where the X
    // server gives the next client the same window id.
    ASSERT_EQ(t.x->tool({"xdotool", "windowunmap", window.substr(0, window.find('\n'))}).exitCode,
              0);
    const std::filesystem::path folder = std::filesystem::canonical(t.timer->folder());
    t.killer = std::thread([&t, folder, holder] {
        if (eventually([&] { return waitingStartIn(folder, holder) != 0; }, milliseconds(20000))) {
            t.holder->signal(SIGKILL);
        }
    });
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
    {.name = "AnotherUserLocksTheFolder", .beforeStart = anotherUserLocksTheFolder},
    {.name = "AnotherUsersLinkInASharedFolder",
     .beforeStart = shareTheFolder,
     .afterTwoPages = anotherUserLinksTheSettingsFile,
     .end = closeToTheErrorReport,
     .afterTheEnd = expectTheNotesUntouched,
     .exitCode = 1,
     .savesThePages = false},
    {.name = "AFloodOfIdleConnections",
     .beforeStart = startUnderTheUsualDescriptorLimit,
     .afterTwoPages = floodTheSocket,
     .end = endWithSigterm},
    {.name = "AStoppedSessionBus",
     .beforeStart = stopTheSessionBus,
     .afterTwoPages = expectTheWindowWithinFiveSeconds,
     .end = endWithSigterm},
    {.name = "TheTimerKilledWhileTheNextStartWaits",
     .beforeStart = killTheTimerWhileTheNextStartWaits},
};

INSTANTIATE_TEST_SUITE_P(Real, AtTheEdges, testing::ValuesIn(kEdges),
                         [](const testing::TestParamInfo<Edge>& info) {
                             return std::string(info.param.name);
                         });

// Starts that cannot run: each ends in one line on the standard error with exit code 1,
// never an abort or a core file, and leaves the settings file as it was.
struct CannotRun {
    const char* name;
    const char* shell;  // how it is started: "$0" is the program
    const char* saying;
    bool needsRoot = false;
};

void PrintTo(const CannotRun& start, std::ostream* out) {
    *out << start.name;
}

class StartsThatCannotRun : public EndToEndTest<testing::TestWithParam<CannotRun>> {};

TEST_P(StartsThatCannotRun, EndInOneLineWithExitCodeOne) {
    if (GetParam().needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a file to another user";
    }
    timer = std::make_unique<TimerUnderTest>(*x, kSettings, noSound.environment());
    const std::filesystem::path saidFile = timer->folder().string() + "-said";
    ChildProcess start(
        Spawn{.args = {"sh", "-c", GetParam().shell, ZORABO_PROGRAM},
              .environment = changedEnvironment(x->environment(), noSound.environment()),
              .folder = timer->folder().string(),
              .errorFile = saidFile.string()});
    EXPECT_EQ(start.waitForExit(milliseconds(15000)), std::optional<int>(1));
    std::ifstream in(saidFile);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(saidFile);
    EXPECT_THAT(said, testing::StartsWith("zorabo: "));
    EXPECT_THAT(said, testing::HasSubstr(GetParam().saying));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(timer->settingsFile(), kSettings);
}

const CannotRun kCannotRun[] = {
    {.name = "InAWorkingFolderThatIsGone",
     .shell = "mkdir gone && cd gone && rmdir ../gone && exec \"$0\"",
     .saying = "the working folder cannot be used"},
    {.name = "WithTwelveDescriptors",
     .shell = "ulimit -n 12 && exec \"$0\"",
     .saying = "too few file descriptors"},
    {.name = "WhereTheLockFileIsAnotherUsers",
     .shell = "touch .zorabo.lock && chown nobody .zorabo.lock && exec \"$0\"",
     .saying = "belongs to nobody",
     .needsRoot = true},
};

INSTANTIATE_TEST_SUITE_P(Real, StartsThatCannotRun, testing::ValuesIn(kCannotRun),
                         [](const testing::TestParamInfo<CannotRun>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace zorabo::support
