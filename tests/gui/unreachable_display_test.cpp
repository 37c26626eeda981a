// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"

namespace zorabo::support {
namespace {

// A display the program cannot reach, as the environment gives it; `runtime` is replaced by
// a runtime folder holding a socket that nobody listens on ("stale", as a compositor that
// died leaves it).
struct Unreachable {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> named;  // what the one line names
};

void PrintTo(const Unreachable& unreachable, std::ostream* out) {
    *out << unreachable.name;
}

// The program is started where it cannot show its window: it says so in one line naming
// each display it tried, exits with 1 rather than aborting, and leaves nothing in its working
// folder, no core file either (core files are allowed for the test, and go there).
class StartedWithoutAReachableDisplay : public testing::TestWithParam<Unreachable> {
  protected:
    void SetUp() override {
        ASSERT_EQ(getrlimit(RLIMIT_CORE, &coreLimit_), 0);
        rlimit allowed = coreLimit_;
        allowed.rlim_cur = allowed.rlim_max;
        ASSERT_EQ(setrlimit(RLIMIT_CORE, &allowed), 0);
    }
    void TearDown() override { setrlimit(RLIMIT_CORE, &coreLimit_); }

    // A socket file that leads nowhere: bound, then closed.
    static void leaveStaleSocket(const std::filesystem::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        ASSERT_LT(name.size(), sizeof(address.sun_path));
        std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socket, 0);
        EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(socket);
    }

  private:
    rlimit coreLimit_{};
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_P(StartedWithoutAReachableDisplay, SaysSoInOneLineAndExitsWithOne) {
    const Unreachable& unreachable = GetParam();
    const ScratchFolder runtime("zorabo-runtime");
    ASSERT_NO_FATAL_FAILURE(leaveStaleSocket(runtime / "wayland-stale"));
    const ScratchFolder work("zorabo-run");
    const ScratchFolder said("zorabo-said");

    const std::vector<std::string> noDisplay = environmentWith(
        {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
         "XDG_RUNTIME_DIR=" + runtime.path().string(),
         // The sanitizers' own default leaves no core file; the program's must not either.
         "ASAN_OPTIONS=detect_leaks=0:disable_coredump=0"});
    ChildProcess timer(Spawn{.args = {ZORABO_PROGRAM},
                             .environment = changedEnvironment(noDisplay, unreachable.environment),
                             .folder = work.path().string(),
                             .errorFile = (said / "stderr").string()});
    const std::optional<int> exitCode = timer.waitForExit(milliseconds(20000));
    const std::string errors = readFile(said / "stderr");
    ASSERT_TRUE(exitCode.has_value()) << errors;
    EXPECT_EQ(*exitCode, 1) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    for (const std::string& named : unreachable.named) {
        EXPECT_THAT(errors, testing::HasSubstr(named));
    }
    EXPECT_TRUE(std::filesystem::is_empty(work.path()))
        << "left in the working folder: "
        << std::filesystem::directory_iterator(work.path())->path();
}

INSTANTIATE_TEST_SUITE_P(
    Displays, StartedWithoutAReachableDisplay,
    testing::Values(Unreachable{"NoneSet", {}, {"desktop session", "DISPLAY", "WAYLAND_DISPLAY"}},
                    Unreachable{
                        "AnXDisplayNobodyServes", {"DISPLAY=:999"}, {":999", "WAYLAND_DISPLAY"}},
                    Unreachable{"AStaleWaylandSocket",
                                {"WAYLAND_DISPLAY=wayland-stale"},
                                {"wayland-stale", "DISPLAY is not set"}},
                    Unreachable{"AWaylandSocketThatIsNotThere",
                                {"WAYLAND_DISPLAY=/nonexistent/wayland-0"},
                                {"/nonexistent/wayland-0"}},
                    Unreachable{"AWaylandNameWithoutARuntimeFolder",
                                {"WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR"},
                                {"wayland-0", "XDG_RUNTIME_DIR"}},
                    Unreachable{"NeitherOfTwo",
                                {"DISPLAY=:999", "WAYLAND_DISPLAY=wayland-stale"},
                                {":999", "wayland-stale"}},
                    Unreachable{"APlatformChosenOnAnXDisplayNobodyServes",
                                {"QT_QPA_PLATFORM=xcb", "DISPLAY=:999"},
                                {"QT_QPA_PLATFORM=xcb", ":999"}}),
    [](const testing::TestParamInfo<Unreachable>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorabo::support
