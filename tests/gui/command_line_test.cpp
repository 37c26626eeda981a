// SPDX-License-Identifier: GPL-3.0-or-later
// The program's options, answered without a display and without touching a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.h"
#include "read_file.h"
#include "scratch_folder.h"

namespace zorabo::support {
namespace {

// Runs the built program once for each command line in the table and compares its exit code and
// everything it writes with the row's expectations. Standard output comes back through a pipe and
// standard error through a file, which is read after the child has been waited for. The working
// folder must still be empty at the end.
struct Options {
    std::vector<std::string> args;
    int exitCode;
    const char* output;  // a pattern of all the standard output
    const char* errors;  // ... and of all the standard error
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter as its command line.
void PrintTo(const Options& o, std::ostream* out) {
    for (const std::string& arg : o.args) {
        *out << arg << ' ';
    }
}

class CommandLine : public testing::TestWithParam<Options> {};

TEST_P(CommandLine, IsAnsweredWithoutADisplayAndTouchesNoFile) {
    const Options& o = GetParam();
    const ScratchFolder folder("zorabo-options");
    // The error file needs a folder of its own: in the working folder it would itself count as a
    // file made there.
    const ScratchFolder said("zorabo-options-said");
    std::vector<std::string> args{ZORABO_PROGRAM};
    args.insert(args.end(), o.args.begin(), o.args.end());
    std::string output;
    int exitCode = -1;
    {
        ChildProcess child(
            {.args = args,
             .environment = environmentWith({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}),
             .folder = folder.path().string(),
             .errorFile = (said / "stderr").string(),
             .pipeOutput = true});
        char buffer[4096];
        // Drained to end of file before the wait, since a child blocked on a full pipe would never
        // exit.
        for (ssize_t got = 0; (got = ::read(child.output(), buffer, sizeof buffer)) > 0;) {
            output.append(buffer, static_cast<std::size_t>(got));
        }
        // No exit within 20 seconds gives -1, which no row expects, so a hang fails the test.
        exitCode = child.waitForExit(milliseconds(20000)).value_or(-1);
    }
    EXPECT_EQ(exitCode, o.exitCode);
    // The pattern must match the whole text, so "" demands silence.
    EXPECT_THAT(output, testing::MatchesRegex(o.output));
    EXPECT_THAT(readFile(said / "stderr"), testing::MatchesRegex(o.errors));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0)
        << "files were made in the working folder";
}

// The brackets are escaped as regex characters, and ".*" also runs across line breaks, so the
// options must appear in this order.
constexpr const char* kHelp =
    "Usage: zorabo \\[options\\] \\[--history \\[FOLDER\\]\\]\n"
    "A reading pace timer.*--help.*--version.*--history.*--menu.*FOLDER.*";

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    testing::Values(
        Options{{"--help"}, 0, kHelp, ""}, Options{{"-h"}, 0, kHelp, ""},
        Options{{"--version"}, 0, "zorabo [0-9]+\\.[0-9]+\\.[0-9]+\n", ""},
        Options{{"-v"}, 0, "zorabo [0-9]+\\.[0-9]+\\.[0-9]+\n", ""},
        // Help comes before the rest of the line is looked at.
        Options{{"--menu", "--help"}, 0, kHelp, ""},
        Options{{"--frob"},
                2,
                "",
                "zorabo: Unknown option 'frob'\\.\nTry 'zorabo --help' for the options\\.\n"},
        Options{{"book.txt"}, 2, "", "zorabo: unexpected argument 'book.txt'\nTry.*"},
        Options{
            {"--history", "a", "b"}, 2, "", "zorabo: --history takes one folder, not 2\nTry.*"}));

}  // namespace
}  // namespace zorabo::support
