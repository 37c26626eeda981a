// SPDX-License-Identifier: GPL-3.0-or-later
// The history window of the real program as a screen reader reaches it, opened on the folder
// of a timer that is running: every chart named and described, its numbers in tables, and
// the window following the log as the timer writes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "reading_log/log_file.h"
#include "reading_log/log_row.h"

namespace zorabo::support {
namespace {

using std::chrono::milliseconds;

struct Accessible {
    int depth = 0;
    std::string role, name, description;
};

class HistoryOnTheBus : public EndToEndTest<> {
  protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        bus =
            std::make_unique<SessionBus>(environmentWith({"XDG_RUNTIME_DIR=" + x->runtimeFolder()}),
                                         x->runtimeFolder() + "/bus.log");
        onTheBus = {"DBUS_SESSION_BUS_ADDRESS=" + bus->address(),
                    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "NO_AT_BRIDGE",
                    "XDG_DATA_HOME=" + (data.path() / "data").string(), "LANG=C.UTF-8"};
    }
    void TearDown() override {
        history.reset();
        timer.reset();
        bus.reset();
        EndToEndTest::TearDown();
    }

    // Every accessible object of the history window; empty while it is not on the bus.
    [[nodiscard]] std::vector<Accessible> tree() const {
        const Output output = runToEnd(
            {ZORABO_HISTORY_PROBE},
            changedEnvironment(x->environment(), {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()}),
            milliseconds(60000));
        std::vector<Accessible> found;
        if (output.exitCode != 0) {
            return found;
        }
        std::istringstream lines(output.text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            Accessible accessible;
            std::string depth;
            std::getline(fields, depth, '\t');
            std::getline(fields, accessible.role, '\t');
            std::getline(fields, accessible.name, '\t');
            std::getline(fields, accessible.description, '\t');
            accessible.depth = std::stoi(depth);
            found.push_back(accessible);
        }
        return found;
    }
    [[nodiscard]] static const Accessible* named(const std::vector<Accessible>& tree,
                                                 const std::string& role, const std::string& name) {
        for (const Accessible& accessible : tree) {
            if (accessible.role == role && accessible.name == name) {
                return &accessible;
            }
        }
        return nullptr;
    }

    ScratchFolder data{"history-data"};
    std::unique_ptr<SessionBus> bus;
    std::vector<std::string> onTheBus;
    std::unique_ptr<ChildProcess> history;
};

TEST_F(HistoryOnTheBus, ChartsAreNamedAndDescribedAndFollowTheRunningTimer) {
    // Interval 1 s, so that a few seconds of a run turn pages.
    timer = std::make_unique<TimerUnderTest>(*x, "100,50,1,300,1,0,\"00:00\"\r\n",
                                             changedEnvironment(noSound.environment(), onTheBus));
    // Yesterday evening's reading: 30 pages in 30 minutes.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const std::int64_t yesterday = now - 86400;
    std::ofstream(timer->folder() / std::string(kLogFileName), std::ios::binary)
        << logHeaderLine()
        << encodeLogRow(
               {yesterday, yesterday + 1800, 0, 0, 1800, 1, 31, 1, 300, 60, SegmentEnd::Quit});
    ASSERT_TRUE(timer->launch());
    // The timer has put its folder on the list of the folders it has run in.
    std::ifstream list(data.path() / "data/zorabo/reading-folders");
    std::string listed;
    std::getline(list, listed);
    EXPECT_EQ(std::filesystem::path(listed), std::filesystem::canonical(timer->folder()));

    history = std::make_unique<ChildProcess>(
        Spawn{.args = {ZORABO_PROGRAM, "--history", timer->folder().string()},
              .environment = changedEnvironment(
                  changedEnvironment(x->environment(), noSound.environment()), onTheBus),
              .errorFile = (data.path() / "history-stderr").string()});
    std::vector<Accessible> seen;
    ASSERT_TRUE(eventually(
        [&] {
            seen = tree();
            return !seen.empty();
        },
        milliseconds(20000)))
        << "the history window never came on the accessibility bus";

    EXPECT_EQ(seen.front().name, "Reading history");
    for (const char* chart :
         {"Pages per day", "Minutes per day", "Days read", "Pace per session"}) {
        const Accessible* found = named(seen, "chart", chart);
        ASSERT_NE(found, nullptr) << chart;
        EXPECT_FALSE(found->description.empty()) << chart;
    }
    EXPECT_THAT(
        named(seen, "chart", "Pages per day")->description,
        testing::AllOf(testing::HasSubstr("last 7 days"), testing::HasSubstr("pages in all: 30.")));
    EXPECT_THAT(named(seen, "chart", "Days read")->description,
                testing::HasSubstr("Days read in a row up to today: 1."));
    EXPECT_NE(named(seen, "table", "Pages and minutes per day"), nullptr);
    EXPECT_NE(named(seen, "table cell", "Total"), nullptr);
    EXPECT_NE(named(seen, "table", "Pace per session"), nullptr);
    EXPECT_NE(named(seen, "table", "The log's rows"), nullptr);
    EXPECT_NE(named(seen, "label", "Finish estimate"), nullptr);

    // The timer runs beside the open history (which holds no lock) and writes its row at
    // STOP: the history shows it.
    // The history has the focus: START and STOP are pressed through the bus.
    const auto form = [&](const std::vector<std::string>& args) {
        std::vector<std::string> command{ZORABO_ATSPI_PROBE};
        command.insert(command.end(), args.begin(), args.end());
        return runToEnd(command, changedEnvironment(x->environment(), {"DBUS_SESSION_BUS_ADDRESS=" +
                                                                       bus->address()}));
    };
    ASSERT_EQ(form({"action", "10", "Press"}).exitCode, 0);  // START
    ASSERT_TRUE(eventually(
        [&] {
            const std::string read = form({"read", "0"}).text;
            return !read.empty() && read != "00:00:00\t00:00:00\n" &&
                   read != "00:00:01\t00:00:01\n";
        },
        milliseconds(10000)))
        << "the run never came two seconds on";
    ASSERT_EQ(form({"action", "11", "Press"}).exitCode, 0);  // STOP
    EXPECT_TRUE(eventually(
        [&] {
            const std::vector<Accessible> now = tree();
            const Accessible* days = named(now, "chart", "Days read");
            return days != nullptr &&
                   days->description.find("Days read in a row up to today: 2.") !=
                       std::string::npos;
        },
        milliseconds(20000)));
}

}  // namespace
}  // namespace zorabo::support
