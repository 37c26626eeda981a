// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_result.h"
#include "platform/descriptor.h"
#include "reading_log/log_file.h"
#include "reading_log/log_row.h"
#include "reading_log/log_switch.h"
#include "reading_log/run_log.h"
#include "scenario_run.h"
#include "scratch_folder.h"
#include "script.h"

namespace zorabo {
namespace {

const LogRow kRow{1'700'000'000,       1'700'000'600, 32'400, 60, 660, 12, 20, 10, 300, 75,
                  SegmentEnd::Interval};

TEST(LogRows, EncodedRowsParseBackInOrderUnderTheirHeader) {
    LogRow second = kRow;
    second.startedUtc = 1'700'000'700;
    second.endedUtc = 1'700'000'700;
    second.utcOffsetSeconds = -12'600;
    second.pageAtStart = -5;  // the form's fields may hold any value the settings file keeps
    second.interval = -180;
    second.ended = SegmentEnd::Recovered;
    const std::string text = logHeaderLine() + encodeLogRow(kRow) + encodeLogRow(second);
    const ParsedLog log = parseLog(text);
    EXPECT_EQ(log.rows, (std::vector<LogRow>{kRow, second}));
    EXPECT_EQ(log.skipped, 0);
}

TEST(LogRows, AreCsvLinesASpreadsheetReads) {
    EXPECT_EQ(encodeLogRow(kRow),
              "1700000000,1700000600,32400,60,660,12,20,10,300,75,interval\r\n");
    const std::string header = logHeaderLine();
    EXPECT_TRUE(header.ends_with("\r\n"));
    EXPECT_NE(header.find("zorabo log 1"), std::string::npos)
        << "the header names the format's version";
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), 10) << "a title for every column";
    for (const SegmentEnd end : {SegmentEnd::Stop, SegmentEnd::End, SegmentEnd::Reset,
                                 SegmentEnd::Quit, SegmentEnd::Interval, SegmentEnd::Recovered}) {
        LogRow row = kRow;
        row.ended = end;
        EXPECT_EQ(parseLog(encodeLogRow(row)).rows, std::vector<LogRow>{row})
            << segmentEndName(end);
    }
}

TEST(LogRows, ReadAsASpreadsheetOrEditorSavesThem) {
    // Quoted cells, bare line feeds, an empty line and no header: the same row each time.
    for (const char* text : {
             "\"1700000000\",1700000600,32400,60,660,12,20,10,300,75,\"interval\"\r\n",
             "1700000000,1700000600,32400,60,660,12,20,10,300,75,interval\n\n",
             "\r\n1700000000,1700000600,32400,60,660,12,20,10,300,75,interval\r\n",
         }) {
        const ParsedLog log = parseLog(text);
        EXPECT_EQ(log.rows, std::vector<LogRow>{kRow}) << text;
        EXPECT_EQ(log.skipped, 0) << text;
    }
}

TEST(LogRows, LinesThatDoNotParseAreSkippedAndCounted) {
    const std::string good = encodeLogRow(kRow);
    struct Case {
        const char* why;
        std::string line;
    };
    const std::vector<Case> cases{
        {"a torn last line", good.substr(0, good.size() - 1)},
        {"torn inside a quote", "1700000000,\"17000"},
        {"a field short", "1700000000,1700000600,32400,60,660,12,20,10,300,75\r\n"},
        {"a field more", "1700000000,1700000600,32400,60,660,12,20,10,300,75,stop,x\r\n"},
        {"not a number", "1700000000,1700000600,32400,sixty,660,12,20,10,300,75,stop\r\n"},
        {"a number and more", "1700000000,1700000600,32400,60s,660,12,20,10,300,75,stop\r\n"},
        {"an empty cell", "1700000000,,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"an unknown end", "1700000000,1700000600,32400,60,660,12,20,10,300,75,paused\r\n"},
        {"ends before it starts", "1700000600,1700000000,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"counts backwards", "1700000000,1700000600,32400,660,60,12,20,10,300,75,stop\r\n"},
        {"an epoch before 1970", "-1,1700000600,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"an offset no zone has", "1700000000,1700000600,86400,60,660,12,20,10,300,75,stop\r\n"},
        {"a page out of range",
         "1700000000,1700000600,32400,60,660,12,99999999999,10,300,75,stop\r\n"},
        {"text after a quote", "\"1700000000\"x,1700000600,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"a stray quote", "17000\"00000,1700000600,32400,60,660,12,20,10,300,75,stop\r\n"},
        {"a header of its own", "start,end\r\n"},
    };
    for (const Case& c : cases) {
        // Between good rows, so that one bad line costs only itself (a torn one is last).
        const ParsedLog log =
            parseLog(logHeaderLine() + good + c.line + (c.line.ends_with('\n') ? good : ""));
        EXPECT_EQ(log.skipped, 1) << c.why;
        EXPECT_EQ(log.rows.size(), c.line.ends_with('\n') ? 2u : 1u) << c.why;
    }
}

TEST(LogRows, AQuotedCellMayHoldCommasAndLineBreaks) {
    // A hand-written note in a row makes it a bad row, one only, not two broken ones.
    const std::string text =
        logHeaderLine() + "1700000000,\"a, \"\"long\"\"\r\nnote\",1\r\n" + encodeLogRow(kRow);
    const ParsedLog log = parseLog(text);
    EXPECT_EQ(log.rows, std::vector<LogRow>{kRow});
    EXPECT_EQ(log.skipped, 1);
}

}  // namespace
}  // namespace zorabo

// --- The log in the folder, under the whole program --------------------------------------

namespace zorabo {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

constexpr std::string_view kSettings = "0,0,1,3,5,0,\"00:00\"\r\n";
// A run to the end page, then the window closed.
constexpr std::string_view kRunToTheEnd =
    "launch\n"
    "wait 200\n"
    "click BUTTON1\n"
    "wait 20000\n"
    "expect var RUNNING 0\n"
    "expect text TEXT2 \"３\"\n"
    "close\n"
    "expect ended 0\n";

// What a play of kRunToTheEnd leaves: the script's failures, the lines on standard error,
// the settings file, and the log's own place as the case sees it.
struct Played {
    std::string failures;
    std::string errors;
    std::string settings;
    std::string logLeft;
};

constexpr char kSeparator = '\x1f';

Played playIn(const fs::path& folder, const std::function<std::string(const fs::path&)>& logLeft) {
    std::string failures;
    const std::vector<scenario::Command> commands = scenario::parseScript(kRunToTheEnd);
    for (const scenario::Failure& failure : scenario::ScenarioRun(commands, folder).play()) {
        failures += std::to_string(failure.line) + ": " + failure.message + "\n";
    }
    return {failures, "", contentOf(folder / "QX.INI"), logLeft ? logLeft(folder) : ""};
}

struct Unwritable {
    const char* what;
    // Makes the log's place unwritable; runs as root where the test runs as root.
    std::function<void(const fs::path&)> setUp;
    // How the log's place is left: the same before and after the run.
    std::function<std::string(const fs::path&)> logLeft;
    bool needsRoot = false;     // for another user's file, or a disk of its own
    bool needsOwnDisk = false;  // a mount of its own: not in a chroot, nor without root
};

// Whether a process can have mounts of its own here: a chroot (as a fresh root's build is)
// cannot make its root private, and an ordinary user cannot mount at all.
bool ownMountsPossible() {
    return inChildProcess([] {
               return std::string(
                   ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                       ? "yes"
                       : "no");
           }) == "yes";
}

constexpr uid_t kNobody = 65534;

const std::string kHeaderOnly = logHeaderLine();

std::string kindOf(const fs::path& path) {
    const fs::file_status status = fs::symlink_status(path);
    switch (status.type()) {
        case fs::file_type::directory:
            return "a folder of " + std::to_string(std::distance(fs::directory_iterator(path), {}));
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::symlink:
            return "a link to " + fs::read_symlink(path).string() + ": " + contentOf(path);
        case fs::file_type::not_found:
            return "none";
        default:
            return contentOf(path);
    }
}

const std::vector<Unwritable> kUnwritable{
    {"a folder that takes no new file",
     [](const fs::path& folder) { fs::permissions(folder, fs::perms(0555)); },
     [](const fs::path& folder) { return kindOf(folder / "reading-log.csv"); }},
    {"a read-only log",
     [](const fs::path& folder) {
         writeText(folder / "reading-log.csv", kHeaderOnly);
         fs::permissions(folder / "reading-log.csv", fs::perms(0444));
     },
     [](const fs::path& folder) { return kindOf(folder / "reading-log.csv"); }},
    {"a folder in its place",
     [](const fs::path& folder) { fs::create_directory(folder / "reading-log.csv"); },
     [](const fs::path& folder) { return kindOf(folder / "reading-log.csv"); }},
    {"a FIFO in its place",
     [](const fs::path& folder) {
         ASSERT_EQ(::mkfifo((folder / "reading-log.csv").c_str(), 0644), 0);
     },
     [](const fs::path& folder) { return kindOf(folder / "reading-log.csv"); }},
    // A link of another user's in a folder anyone may write to (sticky, as /tmp is): the
    // kernel's rule for such links would not follow it.
    {"another user's symbolic link in a shared folder",
     [](const fs::path& folder) {
         writeText(folder / "elsewhere.csv", kHeaderOnly);
         fs::create_symlink("elsewhere.csv", folder / "reading-log.csv");
         fs::permissions(folder, fs::perms(01777));
     },
     [](const fs::path& folder) { return kindOf(folder / "reading-log.csv"); }, true},
    {"a file that is not a log",
     [](const fs::path& folder) {
         writeText(folder / "reading-log.csv", "book,pages\r\nDubliners,3\r\n");
     },
     [](const fs::path& folder) { return kindOf(folder / "reading-log.csv"); }},
    {"another user's log",
     [](const fs::path& folder) {
         writeText(folder / "reading-log.csv", kHeaderOnly);
         ASSERT_EQ(::chown((folder / "reading-log.csv").c_str(), 0, 0), 0);
         fs::permissions(folder / "reading-log.csv", fs::perms(0666));
     },
     [](const fs::path& folder) { return kindOf(folder / "reading-log.csv"); }, true},
    {"a full disk",
     [](const fs::path& folder) {
         // A disk of its own, of a few blocks, filled up once the settings file is on it.
         ASSERT_EQ(::unshare(CLONE_NEWNS), 0);
         ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
         ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0777"), 0);
         writeText(folder / "QX.INI", kSettings);
         std::ofstream filler(folder / "filler", std::ios::binary);
         const std::string block(4096, 'x');
         while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
                filler.flush()) {
         }
     },
     [](const fs::path& folder) { return kindOf(folder / "reading-log.csv"); }, true, true},
};

void PrintTo(const Unwritable& c, std::ostream* out) {
    *out << c.what;
}

TEST(LogFile, AppendsAfterATornLineAndKeepsIt) {
    const ScratchFolder scratch("zorabo-log-file");
    const Descriptor folder(::open(scratch.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct Case {
        std::string text;
        std::size_t rows;  // that read back after the append
        int skipped;
    };
    for (const Case& c : {
             Case{logHeaderLine() + encodeLogRow(kRow) + "1700000000,17000", 2,
                  1},                         // a row cut off
             Case{"started_utc (zor", 1, 1},  // the first write cut by a power loss
             Case{encodeLogRow(kRow), 2, 0},  // the header taken out by hand
         }) {
        writeText(scratch / "reading-log.csv", c.text);
        ReadingLog log(folder.get());
        ASSERT_TRUE(log.append(kRow)) << c.text << ": " << log.problem();
        const std::string ended = c.text.ends_with('\n') ? c.text : c.text + "\r\n";
        EXPECT_EQ(contentOf(scratch / "reading-log.csv"), ended + encodeLogRow(kRow));
        const ParsedLog parsed = parseLog(contentOf(scratch / "reading-log.csv"));
        EXPECT_EQ(parsed.rows.size(), c.rows) << c.text;
        EXPECT_EQ(parsed.skipped, c.skipped) << c.text;
    }
}

// How many of this process's descriptors are open on the file.
int descriptorsOn(const fs::path& file) {
    int count = 0;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        count += fs::read_symlink(fd.path(), unreadable) == file;
    }
    return count;
}

// The history window rewrites the log while the timer appends a row: the row waits for the
// rewrite's lock, then goes into the new file, not the old one the rename took away.
TEST(LogFile, ARowAppendedDuringARewriteGoesIntoTheNewFile) {
    const ScratchFolder scratch("zorabo-log-rewrite");
    const fs::path file = fs::canonical(scratch.path()) / "reading-log.csv";
    writeText(file, logHeaderLine() + encodeLogRow(kRow));
    const Descriptor folder(::open(scratch.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    Descriptor rewriting(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(rewriting.get(), LOCK_EX), 0);
    LogRow appended = kRow;
    appended.ended = SegmentEnd::Stop;
    bool written = false;
    std::thread timer([&] { written = ReadingLog(folder.get()).append(appended); });
    // Once the timer has the old file open and waits for its lock, the rewrite goes on.
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (descriptorsOn(file) < 2 && std::chrono::steady_clock::now() < giveUpAt) {
        std::this_thread::yield();
    }
    EXPECT_EQ(descriptorsOn(file), 2) << "the append did not open the log";
    ASSERT_TRUE(replaceFile(folder.get(), "reading-log.csv", logHeaderLine()));
    rewriting.reset();
    timer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(contentOf(file), logHeaderLine() + encodeLogRow(appended));

    // The rewrite itself, as the history window's delete makes it.
    ASSERT_TRUE(rewriteLog(folder.get(), [](std::string_view text) {
        ParsedLog log = parseLog(text);
        std::string kept = logHeaderLine();
        for (LogRow& row : log.rows) {
            row.interval += 1;
            kept += encodeLogRow(row);
        }
        return kept;
    }));
    appended.interval += 1;
    EXPECT_EQ(contentOf(file), logHeaderLine() + encodeLogRow(appended));
}

// A log that is a link of the user's own, or in a folder no one else may write to, is
// followed, as the kernel follows it: the row goes where it leads, and the link stays.
TEST(LogFile, FollowsALinkTheKernelWouldFollow) {
    const ScratchFolder scratch("zorabo-log-link");
    writeText(scratch / "books.csv", logHeaderLine());
    fs::create_symlink("books.csv", scratch / "reading-log.csv");
    const Descriptor folder(::open(scratch.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ReadingLog log(folder.get());
    ASSERT_TRUE(log.append(kRow)) << log.problem();
    EXPECT_TRUE(fs::is_symlink(scratch / "reading-log.csv"));
    EXPECT_EQ(contentOf(scratch / "books.csv"), logHeaderLine() + encodeLogRow(kRow));
    EXPECT_EQ(logProblem(folder.get()), std::nullopt);
}

TEST(LogFile, RecoversOnlyARecordItCanWrite) {
    const ScratchFolder scratch("zorabo-log-record");
    const Descriptor folder(::open(scratch.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Not a record a run wrote: it goes, and the log gets nothing.
    writeText(scratch / "reading-log.run", "not a row\r\n");
    EXPECT_EQ(ReadingLog(folder.get()).recover(), std::nullopt);
    EXPECT_FALSE(fs::exists(scratch / "reading-log.run"));
    EXPECT_FALSE(fs::exists(scratch / "reading-log.csv"));
    // A log that cannot be written keeps the record for a later start.
    writeText(scratch / "reading-log.run", encodeLogRow(kRow));
    fs::create_directory(scratch / "reading-log.csv");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadingLog(folder.get()).recover(), std::nullopt);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("Is a directory"));
    EXPECT_EQ(contentOf(scratch / "reading-log.run"), encodeLogRow(kRow));
    fs::remove(scratch / "reading-log.csv");
    LogRow recovered = kRow;
    recovered.ended = SegmentEnd::Recovered;
    EXPECT_EQ(ReadingLog(folder.get()).recover(), recovered);
    EXPECT_EQ(contentOf(scratch / "reading-log.csv"), logHeaderLine() + encodeLogRow(recovered));
    EXPECT_FALSE(fs::exists(scratch / "reading-log.run"));
}

class UnwritableLog : public ::testing::TestWithParam<Unwritable> {};

// Each in a process of its own, as an ordinary user where the test runs as root (for whom
// permissions do not count), with standard error caught.
TEST_P(UnwritableLog, NeitherStopsTheTimerNorTouchesTheSettings) {
    const Unwritable& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "needs root: " << c.what;
    }
    if (c.needsOwnDisk && !ownMountsPossible()) {
        GTEST_SKIP() << "no mounts of its own can be made here: " << c.what;
    }
    const ScratchFolder reference("zorabo-log-reference");
    writeText(reference / "QX.INI", kSettings);
    const Played expected = playIn(reference.path(), {});
    ASSERT_EQ(expected.failures, "");

    const ScratchFolder scratch("zorabo-log-unwritable");
    const fs::path folder = scratch.path();
    fs::permissions(folder, fs::perms(0777));
    writeText(folder / "QX.INI", kSettings);
    const std::string result = inChildProcess([&] {
        c.setUp(folder);
        const std::string before = c.logLeft(folder);
        if (::geteuid() == 0) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                if (c.needsRoot && entry.path().filename() == "reading-log.csv") {
                    continue;
                }
                if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) {
                    return "cannot hand " + entry.path().string() + " over";
                }
            }
            if (::chown(folder.c_str(), kNobody, kNobody) != 0) {
                return std::string("cannot hand the folder over");
            }
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                return std::string("cannot become an ordinary user");
            }
        }
        const int errors = ::memfd_create("stderr", 0);
        std::fflush(stderr);
        ::dup2(errors, STDERR_FILENO);
        Played played = playIn(folder, c.logLeft);
        std::fflush(stderr);
        std::string caught(4096, '\0');
        caught.resize(static_cast<std::size_t>(
            std::max<ssize_t>(::pread(errors, caught.data(), caught.size(), 0), 0)));
        played.errors = caught;
        return played.failures + kSeparator + played.errors + kSeparator + played.settings +
               kSeparator +
               (played.logLeft == before ? "as it was"
                                         : "changed from " + before + " to " + played.logLeft);
    });
    std::vector<std::string> parts(1);
    for (const char ch : result) {
        if (ch == kSeparator) {
            parts.emplace_back();
        } else {
            parts.back() += ch;
        }
    }
    ASSERT_EQ(parts.size(), 4u) << result;
    EXPECT_EQ(parts[0], "") << "the timer ran on to the end page";
    EXPECT_THAT(parts[1],
                ::testing::MatchesRegex(
                    "zorabo: the reading log reading-log.csv cannot be written \\([^\n]+\\); "
                    "the timer runs on without it\n"))
        << "one line, once";
    EXPECT_EQ(parts[2], expected.settings) << "the settings as without a log";
    EXPECT_EQ(parts[3], "as it was");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableLog, ::testing::ValuesIn(kUnwritable),
                         [](const ::testing::TestParamInfo<Unwritable>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace zorabo

namespace zorabo {
namespace {

// The switch is the reader's, in a configuration folder of the test's own.
class LogSwitchFile : public ::testing::Test {
  protected:
    LogSwitchFile() { ::setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1); }
    ~LogSwitchFile() override {
        if (saved_) {
            ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    [[nodiscard]] fs::path file() const { return config_ / "zorabo" / "zorabo.conf"; }

  private:
    std::optional<std::string> saved_ = [] {
        const char* value = std::getenv("XDG_CONFIG_HOME");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }();
    ScratchFolder config_{"zorabo-config"};
};

TEST_F(LogSwitchFile, IsOnUntilSwitchedOffAndKeepsTheOtherLines) {
    EXPECT_EQ(preferencesFile(), file());
    EXPECT_TRUE(readingLogOn()) << "no file";
    fs::create_directories(file().parent_path());
    for (const auto& [text, on] : std::vector<std::pair<std::string, bool>>{
             {"reading-log=off\n", false},
             {"  reading-log = off \r\n", false},
             {"# reading-log=off\n", true},
             {"reading-log=off\nreading-log=on\n", true},
             {"reading-logs=off\n", true},
             {"reading-log=OFF\n", true},
         }) {
        writeText(file(), text);
        EXPECT_EQ(readingLogOn(), on) << text;
    }
    writeText(file(), "# mine\nreading-log=on\nfont=large\n");
    ASSERT_TRUE(switchReadingLog(false));
    EXPECT_FALSE(readingLogOn());
    EXPECT_EQ(contentOf(file()), "# mine\nfont=large\nreading-log=off\n");
    ASSERT_TRUE(switchReadingLog(true));
    EXPECT_TRUE(readingLogOn());
}

TEST(RunLogSwitchedOff, WritesNothingAndLeavesARecordForLater) {
    const ScratchFolder scratch("zorabo-log-off");
    writeText(scratch / "reading-log.run", encodeLogRow(kRow));
    const Descriptor folder(::open(scratch.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    RunLog log(folder.get(), false);
    const Reading reading{.seconds = 0, .page = 1, .startPage = 1, .endPage = 3, .interval = 5};
    log.started(reading, {1'700'000'000, 0});
    log.ticked(reading, {1'700'000'001, 0});
    log.stopped(reading, {1'700'000'009, 0}, SegmentEnd::Stop);
    log.reset({.seconds = 8, .page = 2, .startPage = 1, .endPage = 3, .interval = 5},
              {1'700'000'010, 0});
    EXPECT_FALSE(fs::exists(scratch / "reading-log.csv"));
    EXPECT_EQ(contentOf(scratch / "reading-log.run"), encodeLogRow(kRow));
}

}  // namespace
}  // namespace zorabo
