// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_result.h"
#include "errors/runtime_error.h"
#include "scratch_folder.h"
#include "settings/settings_file.h"

namespace zorabo {

// Shows the values when a comparison fails.
void PrintTo(const Settings& s, std::ostream* out) {
    *out << s.formX << ',' << s.formY << ',' << s.startPage << ',' << s.endPage << ',' << s.interval
         << ',' << s.chime << ",\"" << s.elapsedText.bytes() << '"';
}

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Pins the exact format: six bare integers, the text in double quotes, kTrue written as -1, and CR
// LF at the end. The size counts the line end: 21 bytes of numbers and commas, 7 of quoted text
// and 2 of CR LF make 30.
TEST(SettingsLine, WritesTheExampleByteForByte) {
    const Settings settings{377, 221, 15, 240, 10, kTrue, Cp932("00:00")};
    const std::string line = formatSettingsLine(settings);
    EXPECT_EQ(line, "377,221,15,240,10,-1,\"00:00\"\r\n");
    EXPECT_EQ(line.size(), 30u);
}

// Uses both 16-bit limits, a chime of 1 that must not turn into -1, and a text holding both
// separators, which survives because the writer quotes it.
TEST(SettingsLine, ReadsBackWhatItWrites) {
    const Settings settings{-32768, -5, 0, 32767, -180, 1, Cp932("1,2:3")};
    const std::string line = formatSettingsLine(settings);
    EXPECT_EQ(line, "-32768,-5,0,32767,-180,1,\"1,2:3\"\r\n");
    EXPECT_EQ(parseSettings(line, kSettingsFileName), settings);
}

// Texts as the reader gives them, each from an unquoted field, are written so that they
// read back unchanged.
TEST(SettingsLine, TextFromAnUnquotedFieldReadsBackTheSame) {
    // The inner quotes are the hard part, since the writer puts quotes around the text. "01" shows
    // that a text that looks like a number keeps its leading zero.
    for (const std::string field : {"ab\"cd", "ab\"", "a\"b\"c", "01", "x y"}) {
        const Settings read = parseSettings("0,0,1,1,1,-1," + field + "\r\n", kSettingsFileName);
        EXPECT_EQ(read.elapsedText.bytes(), field);
        // Compares whole settings after a second pass through writer and reader, so a quote that
        // ended the text early would show here.
        EXPECT_EQ(parseSettings(formatSettingsLine(read), kSettingsFileName), read) << field;
    }
}

// One accepted file content and the settings it must give. GoogleTest uses the name as the suffix
// of the test's name, so it has to be unique in the list and made of letters and digits.
struct GoodLine {
    const char* name;
    std::string content;
    Settings expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodLine. Without it a failure would print the raw bytes of the struct.
void PrintTo(const GoodLine& line, std::ostream* out) {
    *out << line.name;
}

class SettingsGoodLine : public ::testing::TestWithParam<GoodLine> {};

TEST_P(SettingsGoodLine, Reads) {
    EXPECT_EQ(parseSettings(GetParam().content, kSettingsFileName), GetParam().expected);
}

// What the cases that vary only blanks, separators, line ends or trailing content must all read
// as.
const Settings kSmall{0, 0, 1, 1, 1, 0, Cp932("00:00")};

// A comma, a colon or a line end closes a field, so unquoted 01:05 gives the text "01" while
// quoted "1,2:3" stays whole. An unclosed quote ends at the line end instead of running into the
// next line. Whatever follows the seventh field is ignored, even a megabyte of it. Integers may
// carry a sign and leading zeros: +5, 007 and -0 read as 5, 7 and 0. 255 bytes of text still fit;
// the list of bad lines has the 256-byte case.
INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsGoodLine,
    ::testing::Values(
        GoodLine{"Smallest", "0,0,1,1,1,0,\"00:00\"\r\n", kSmall},
        GoodLine{"BlanksBeforeAndAfterFields", "  0, 0 ,1,  1,1 , 0,  \"00:00\"\r\n", kSmall},
        GoodLine{"LfOnly", "0,0,1,1,1,0,\"00:00\"\n", kSmall},
        GoodLine{"CrOnly", "0,0,1,1,1,0,\"00:00\"\r", kSmall},
        GoodLine{"NoLineEnd", "0,0,1,1,1,0,\"00:00\"", kSmall},
        GoodLine{"ColonsSeparate", "0:0:1:1:1:0:\"00:00\"", kSmall},
        GoodLine{"FieldsOverSeveralLines", "0,0,1\r\n1,1\n0\r\"00:00\"", kSmall},
        GoodLine{"ContentAfterTheSeventhFieldIgnored", "0,0,1,1,1,0,\"00:00\"junk,\r\n9,9\r\n",
                 kSmall},
        GoodLine{"AnythingAfterTheLineIsNeverLookedAt",
                 "0,0,1,1,1,0,\"00:00\"\r\n" + std::string(1 << 20, '\xFF'), kSmall},
        GoodLine{"UnclosedQuoteTakesTheRestOfTheLine", "0,0,1,1,1,0,\"00:00\r\n\"x\"", kSmall},
        GoodLine{
            "UnquotedTextEndsAtColon", "0,0,1,1,1,0,01:05\r\n", {0, 0, 1, 1, 1, 0, Cp932("01")}},
        GoodLine{"QuotedTextKeepsCommasAndColons",
                 "0,0,1,1,1,0,\"1,2:3\"\r\n",
                 {0, 0, 1, 1, 1, 0, Cp932("1,2:3")}},
        GoodLine{"EmptyText", "0,0,1,1,1,0,\"\"\r\n", {0, 0, 1, 1, 1, 0, Cp932("")}},
        GoodLine{"LongestText",
                 "0,0,1,1,1,0,\"" + std::string(255, 'a') + "\"",
                 {0, 0, 1, 1, 1, 0, Cp932(std::string(255, 'a'))}},
        GoodLine{
            "ChimeOneKeptAsOne", "0,0,1,1,1,1,\"00:00\"\r\n", {0, 0, 1, 1, 1, 1, Cp932("00:00")}},
        GoodLine{"SignsLeadingZerosAndLimits",
                 "-32768,32767,+5,007,-0,-1,\"x\"\r\n",
                 {-32768, 32767, 5, 7, 0, -1, Cp932("x")}}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused file content. The error number must match exactly, while detailPart only has to
// occur somewhere in the message, so a case can pin as much of the wording as it needs.
struct BadLine {
    const char* name;
    std::string content;
    int errorNumber;
    std::string detailPart;
};
void PrintTo(const BadLine& line, std::ostream* out) {
    *out << line.name;
}

class SettingsBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(SettingsBadLine, IsARuntimeErrorNamingTheField) {
    const BadLine& bad = GetParam();
    try {
        (void)parseSettings(bad.content, kSettingsFileName);
        // Without this, a bad line that parsed without an error would let the test pass.
        FAIL() << "no error for " << bad.name;
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), bad.errorNumber);
        const std::string detail = error.what();
        // With a start position of 0, rfind can match only at the beginning, so this checks that
        // the message starts with the file's name.
        EXPECT_EQ(detail.rfind("QX.INI: ", 0), 0u) << detail;
        EXPECT_NE(detail.find(bad.detailPart), std::string::npos) << detail;
        EXPECT_EQ(detail.find('\0'), std::string::npos);
    }
}

// Three kinds of error are told apart. Input past end means that nothing but blanks was left for a
// field; a field that is closed by a separator but empty is a type mismatch, as are letters,
// fractions, exponents and quoted numbers. Overflow covers values just outside -32768..32767,
// overlong fields and fields starting beyond 4096 bytes. In NulBytes the s suffix keeps the NULs
// in the string, and the literal is split before the 2 because \02 would be read as one octal
// escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsBadLine,
    ::testing::Values(
        BadLine{"EmptyFile", "", error_number::kInputPastEnd, "field 1 (form left)"},
        BadLine{"SixFields", "0,0,1,1,1,0\r\n", error_number::kInputPastEnd,
                "field 7 (elapsed time)"},
        BadLine{"OnlyBlanksLeft", "0,0,1,1,1,0,   ", error_number::kInputPastEnd, "field 7"},
        BadLine{"StartPageOutOfRange", "0,0,40000,1,1,0,\"00:00\"\r\n", error_number::kOverflow,
                "field 3 (start page) \"40000\" is outside -32768..32767"},
        BadLine{"JustAboveTheTop", "0,0,1,32768,1,0,\"x\"", error_number::kOverflow, "field 4"},
        BadLine{"JustBelowTheBottom", "0,0,1,1,-32769,0,\"x\"", error_number::kOverflow, "field 5"},
        BadLine{"FarBelowTheBottom", "0,0,1,1,1,-327680,\"x\"", error_number::kOverflow, "field 6"},
        BadLine{"EmptyField", "0,,1,1,1,0,\"00:00\"\r\n", error_number::kTypeMismatch,
                "field 2 (form top) is empty"},
        BadLine{"EmptyLastInteger", "0,0,1,1,1,\r\n\"x\"", error_number::kTypeMismatch,
                "field 6 (chime) is empty"},
        BadLine{"Letters", "0,0,abc,1,1,0,\"00:00\"\r\n", error_number::kTypeMismatch,
                "field 3 (start page) \"abc\" is not a whole number"},
        BadLine{"SignAlone", "-,0,1,1,1,0,\"x\"", error_number::kTypeMismatch, "field 1"},
        BadLine{"Fraction", "0,0,1,1,1.5,0,\"x\"", error_number::kTypeMismatch, "field 5"},
        BadLine{"Exponent", "0,0,1,1e3,1,0,\"x\"", error_number::kTypeMismatch, "field 4"},
        BadLine{"QuotedNumber", "\"5\",0,1,1,1,0,\"x\"", error_number::kTypeMismatch, "field 1"},
        BadLine{"NulBytes", "0,0,1\0\0"s + "2,1,1,0,\"x\"", error_number::kTypeMismatch,
                "field 3 (start page) \"1\\x00\\x002\""},
        BadLine{"HugeInteger", std::string(100000, '9') + ",0,1,1,1,0,\"x\"",
                error_number::kOverflow, "field 1 (form left) is longer than"},
        BadLine{"HugeQuotedText", "0,0,1,1,1,0,\"" + std::string(100000, 'a') + "\"",
                error_number::kOverflow, "field 7 (elapsed time) is longer than 255 bytes"},
        BadLine{"FieldsBeyondTheReadLimit", std::string(5000, ' ') + "0,0,1,1,1,0,\"x\"",
                error_number::kOverflow, "field 1 (form left) is not within the first 4096 bytes"},
        BadLine{"TextOneTooLong", "0,0,1,1,1,0," + std::string(256, 'a'), error_number::kOverflow,
                "field 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
TEST(SettingsDefaults, AreWhatTheFormShows) {
    EXPECT_EQ(formDefaults(), (Settings{377, 221, 12, 240, 10, 0, Cp932("00:00")}));
}

// Each test gets a folder of its own and passes names with the folder.
class SettingsFile : public ::testing::Test {
  protected:
    // The name "." gives the folder itself, which is how tests change the folder's own mode
    // through chmod below.
    [[nodiscard]] std::string path(const std::string& name) const { return folder_ / name; }

    // The stream is a temporary, so it is flushed and closed when the statement ends and the bytes
    // are in the file before the caller goes on. Old content is cut off first.
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    // A file that cannot be opened reads as an empty string, so an expected non-empty content also
    // proves that the file exists.
    [[nodiscard]] std::string contentOf(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Tests compare the complete listing, so a forgotten temporary file shows up as an extra name.
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            found.push_back(entry.path().filename().string());
        }
        // The directory iterator gives no fixed order. Sorting goes by byte value, which puts
        // capitals first: "QX.INI" comes before "kept.ini".
        std::sort(found.begin(), found.end());
        return found;
    }

    // Tells a file replaced by rename, which has a new inode, from one rewritten in place, which
    // keeps its own. Links are followed.
    [[nodiscard]] ino_t inodeOf(const std::string& name) const {
        struct stat status {};
        EXPECT_EQ(::stat(path(name).c_str(), &status), 0) << name;
        return status.st_ino;
    }

    // Hides the system call of the same name inside the fixture, hence the leading :: on the call.
    // A failed assertion here returns from this helper only; the test itself goes on.
    void chmod(const std::string& name, mode_t mode) const {
        ASSERT_EQ(::chmod(path(name).c_str(), mode), 0) << name;
    }

    // The error text of the save, or "saved", from a process of an ordinary user: a user
    // other than root, for whom permissions count. It saves into the folder it was given
    // open, as the timer does, so that only the folder's own permissions count and not those
    // of the folders above it (a TMPDIR of root's own).
    [[nodiscard]] std::string saveAsOrdinaryUser(const Settings& settings) const {
        // Adds only the search bits for group and others, for example 0700 becomes 0711. Reading
        // the folder needs no extra right because the child opens it while still root.
        if (::geteuid() == 0) {
            // The folder itself must let that user in.
            struct stat status {};
            EXPECT_EQ(::stat(folder_.path().c_str(), &status), 0);
            EXPECT_EQ(::chmod(folder_.path().c_str(), status.st_mode | 0011), 0);
        }
        // Root given up through setuid cannot be taken back, so the change of user happens in a
        // child and the test process keeps its rights for later checks.
        return inChildProcess([&] {
            // Must come before the change of user: the full path is resolved here with the rights
            // the test started with, and later only the open descriptor is used.
            const int folder = ::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0) {
                return std::string("cannot open the folder");
            }
            // The group goes first, because after setuid the process would no longer be allowed to
            // change it. When the tests are not run by root, both calls are skipped and the
            // current user serves as the ordinary one.
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
                return std::string("cannot become an ordinary user");
            }
            try {
                // The bare name is taken relative to the open folder, so the error texts that the
                // tests expect begin with "QX.INI: " and carry no path.
                writeSettingsFile("QX.INI", settings, folder);
                return std::string("saved");
            } catch (const RuntimeError& error) {
                return std::string(error.what());
            }
        });
    }

    // Used as the user id and as the group id.
    static constexpr uid_t kNobody = 65534;
    ScratchFolder folder_{"zorabo-settings"};
};

// kSavedLine must stay the exact text written for kSaved; change them together. It is 27 bytes
// long and kOldLine 21, so a test that wants to see old bytes cut off has to lengthen the old
// line.
const Settings kSaved{40, 5, 15, 240, 10, kTrue, Cp932("01:05")};
const std::string kSavedLine = "40,5,15,240,10,-1,\"01:05\"\r\n";
const std::string kOldLine = "1,2,3,4,5,0,\"00:00\"\r\n";

// A missing file is a normal first start and no error; the caller gets an empty optional.
TEST_F(SettingsFile, MissingFileIsNoSettings) {
    EXPECT_EQ(readSettingsFile(path("QX.INI")), std::nullopt);
}

TEST_F(SettingsFile, WriteCreatesTheLineWithOrdinaryPermissions) {
    writeSettingsFile(path("QX.INI"), kSaved);
    EXPECT_EQ(contentOf("QX.INI"), kSavedLine);
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI"});

    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat(path("QX.INI").c_str(), &status), 0);
    // A new file gets 0644 less the mask's bits: a mask of 022 leaves 0644, a mask of 077 leaves
    // 0600.
    EXPECT_EQ(status.st_mode & 0777, 0644 & ~mask);
    EXPECT_EQ(readSettingsFile(path("QX.INI")), kSaved);
}

TEST_F(SettingsFile, WriteReplacesTheWholeOldContentWithANewFile) {
    put("QX.INI", kOldLine + std::string(200, 'x'));
    const ino_t old = inodeOf("QX.INI");
    writeSettingsFile(path("QX.INI"), kSaved);
    EXPECT_EQ(contentOf("QX.INI"), kSavedLine);
    // The old file still exists while the new one is written, so the two cannot share an inode. An
    // equal number would mean that the old file was overwritten.
    EXPECT_NE(inodeOf("QX.INI"), old) << "not replaced through a temporary file";
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI"});
}

// The save has to resolve the link and replace its target. A rename onto QX.INI itself would turn
// the link into a regular file and leave kept.ini old. The mode 0600 must be carried over to the
// new file, which would otherwise get the ordinary 0644.
TEST_F(SettingsFile, ReplacingKeepsTheFilesPermissionsAndItsLink) {
    put("kept.ini", kOldLine);
    chmod("kept.ini", 0600);
    fs::create_symlink("kept.ini", path("QX.INI"));
    writeSettingsFile(path("QX.INI"), kSaved);
    EXPECT_TRUE(fs::is_symlink(path("QX.INI")));
    EXPECT_EQ(contentOf("kept.ini"), kSavedLine);
    struct stat status {};
    ASSERT_EQ(::stat(path("kept.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600);
    EXPECT_EQ(names(), (std::vector<std::string>{"QX.INI", "kept.ini"}));
}

// Another user's link is followed only where the kernel's rule for links in shared folders
// would follow it; where it would not, nothing is written through it.
TEST_F(SettingsFile, AnotherUsersLinkIsFollowedOnlyWhereTheKernelWould) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a link to another user";
    }
    struct Case {
        const char* folder;
        mode_t mode;
        uid_t owner;
        bool followed;
    };
    // The saver is root and the link belongs to kNobody. In a sticky folder that anyone may write
    // to, a link is followed only if its owner is the user following it or the folder's owner. The
    // first case fails both tests; the second passes because kNobody owns the folder. The last two
    // are not both sticky and writable by anyone, so the rule does not apply.
    const Case cases[] = {
        {"sticky, anyone may write to it", 01777, 0, false},
        {"sticky, anyone may write to it, and the link's owner's", 01777, kNobody, true},
        {"anyone may write to it, not sticky", 0777, 0, true},
        {"sticky, only its owner may write to it", 01755, 0, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.folder);
        put("notes.txt", kOldLine);
        // Removes the link of the round before, not its target. In the first round there is
        // nothing to remove, which is no error.
        fs::remove(path("QX.INI"));
        fs::create_symlink(path("notes.txt"), path("QX.INI"));
        // lchown changes the owner of the link itself; chown would follow it and give notes.txt
        // away instead.
        ASSERT_EQ(::lchown(path("QX.INI").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(folder_.path().c_str(), each.owner, 0), 0);
        ASSERT_EQ(::chmod(folder_.path().c_str(), each.mode), 0);
        std::string outcome = "saved";
        try {
            writeSettingsFile(path("QX.INI"), kSaved);
        } catch (const RuntimeError& error) {
            outcome = error.what();
        }
        if (each.followed) {
            EXPECT_EQ(outcome, "saved");
            EXPECT_EQ(contentOf("notes.txt"), kSavedLine);
        } else {
            EXPECT_EQ(outcome, path("QX.INI") +
                                   ": cannot be written: a symbolic link of nobody's in a "
                                   "folder anyone may write to, not followed");
            // The old line proves that the refusal came before anything was written to the target.
            EXPECT_EQ(contentOf("notes.txt"), kOldLine);
        }
        EXPECT_TRUE(fs::is_symlink(path("QX.INI")));
        EXPECT_EQ(names(), (std::vector<std::string>{"QX.INI", "notes.txt"}));
    }
    ASSERT_EQ(::chown(folder_.path().c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0700), 0);
}

TEST_F(SettingsFile, ATemporaryFileLeftByACutOffSaveIsTakenOverAndClearedAtStartUp) {
    // Longer than the 27-byte line to be saved, so leftover bytes would show in the result.
    put("QX.INI.tmp", std::string(100, 'x'));
    chmod("QX.INI.tmp", 0600);
    writeSettingsFile(path("QX.INI"), kSaved);
    EXPECT_EQ(contentOf("QX.INI"), kSavedLine);
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI"});

    // The leftover holds a well-formed line with other values, so the next check also shows that
    // start-up reads QX.INI and does not adopt the temporary file.
    put("QX.INI.tmp", kOldLine);
    EXPECT_EQ(readSettingsFile(path("QX.INI")), kSaved);
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI"});

    // With no settings file either, the leftover still goes.
    fs::remove(path("QX.INI"));
    put("QX.INI.tmp", "");
    EXPECT_EQ(readSettingsFile(path("QX.INI")), std::nullopt);
    EXPECT_TRUE(names().empty());
}

TEST_F(SettingsFile, StartUpLeavesTheTemporaryFileOfASaveInProgress) {
    put("QX.INI.tmp", "");
    const int held = ::open(path("QX.INI.tmp").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // The lock is what tells a save in progress from a leftover. flock locks belong to the open
    // file description, so this one also conflicts with a separate open in the same process, and
    // one process can play both sides.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(readSettingsFile(path("QX.INI")), std::nullopt);
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI.tmp"});
    ::close(held);
}

TEST_F(SettingsFile, WhatIsNotARegularFileIsNeverWaitedForAndRefused) {
    // A hang here is the fault: the test ends instead of waiting for good.
    ::alarm(20);
    fs::create_directory(path("dir.ini"));
    // A plain open of a FIFO for reading blocks until a writer appears, and the other way round,
    // which is where the alarm would strike.
    ASSERT_EQ(::mkfifo(path("fifo.ini").c_str(), 0644), 0);
    // Reached through a link, so the type of the target has to be checked. Writes to this device
    // vanish without an error, and a save would seem to have worked.
    fs::create_symlink("/dev/null", path("device.ini"));
    for (const std::string name : {"dir.ini", "fifo.ini", "device.ini"}) {
        try {
            (void)readSettingsFile(path(name));
            ADD_FAILURE() << name << " was read";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), error_number::kFileAccess) << name;
            EXPECT_EQ(std::string(error.what()),
                      path(name) + ": cannot be opened: not a regular file");
        }
        try {
            writeSettingsFile(path(name), kSaved);
            ADD_FAILURE() << name << " was written";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), error_number::kFileAccess) << name;
            // Only the part common to the three kinds is checked for writing; for reading, the
            // whole message is.
            EXPECT_NE(std::string(error.what()).find(": cannot be written: "), std::string::npos)
                << error.what();
        }
    }
    ::alarm(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"device.ini", "dir.ini", "fifo.ini"}));
}

// Renaming over a file needs write permission on the folder, not on the file. A save by rename
// alone could therefore replace this read-only file in a folder the user owns, so the file's own
// permission has to be respected too.
TEST_F(SettingsFile, AFileTheUserMayNotWriteIsLeftUntouched) {
    put("QX.INI", kOldLine);
    chmod("QX.INI", 0444);
    const std::string outcome = saveAsOrdinaryUser(kSaved);
    EXPECT_EQ(outcome, "QX.INI: cannot be written: Permission denied");
    EXPECT_EQ(contentOf("QX.INI"), kOldLine);
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI"});
}

// Without write permission on the folder no temporary file can be created, so the save falls back
// to overwriting the file, which its mode 0666 allows.
TEST_F(SettingsFile, AFolderThatTakesNoNewFileGetsAWritableFileRewrittenInPlace) {
    // A longer old line shows that the file is cut after the new one.
    put("QX.INI", kOldLine + std::string(100, ' '));
    chmod("QX.INI", 0666);
    const ino_t old = inodeOf("QX.INI");
    chmod(".", 0555);
    const std::string outcome = saveAsOrdinaryUser(kSaved);
    // Write permission comes back before the checks, so the folder's files can be removed again
    // whatever their outcome.
    chmod(".", 0755);
    EXPECT_EQ(outcome, "saved");
    EXPECT_EQ(contentOf("QX.INI"), kSavedLine);
    // The same inode shows that the file was rewritten and not replaced.
    EXPECT_EQ(inodeOf("QX.INI"), old);
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI"});
}

TEST_F(SettingsFile, ANameWithNoRoomForTheTemporarySuffixIsRewrittenInPlace) {
    // 253 bytes fit the usual limit of 255 for a file name, but with the four of ".tmp" the name
    // would need 257.
    const std::string longName(253, 'q');
    put(longName, kOldLine);
    writeSettingsFile(path(longName), kSaved);
    EXPECT_EQ(contentOf(longName), kSavedLine);
    EXPECT_EQ(names(), std::vector<std::string>{longName});
}

// Neither way of saving is open here: no temporary file can be created and there is no file to
// rewrite. The user gets the system's reason.
TEST_F(SettingsFile, NoFileInAFolderThatTakesNoNewFileCannotBeWritten) {
    chmod(".", 0555);
    const std::string outcome = saveAsOrdinaryUser(kSaved);
    chmod(".", 0755);
    EXPECT_EQ(outcome, "QX.INI: cannot be written: Permission denied");
    EXPECT_TRUE(names().empty());
}

// The save does not create the folder; the empty listing at the end checks that.
TEST_F(SettingsFile, WriteIntoAMissingFolderFails) {
    try {
        writeSettingsFile(path("gone/QX.INI"), kSaved);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), error_number::kFileAccess);
        EXPECT_NE(std::string(error.what()).find("QX.INI: cannot be written: "), std::string::npos);
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(SettingsFile, ALongFileIsReadOnlyAsFarAsTheLineAndLeftAsItWas) {
    const std::string content = kSavedLine + std::string(200000, 'x');
    put("QX.INI", content);
    EXPECT_EQ(readSettingsFile(path("QX.INI")), kSaved);
    EXPECT_EQ(contentOf("QX.INI"), content);
}

TEST_F(SettingsFile, MalformedFileIsLeftAsItWas) {
    put("QX.INI", "0,0,40000\r\n");
    // A failed read must not clear, repair or replace the file, so the user can still correct it
    // by hand.
    EXPECT_THROW((void)readSettingsFile(path("QX.INI")), RuntimeError);
    EXPECT_EQ(contentOf("QX.INI"), "0,0,40000\r\n");
}

// A save killed at any moment, as often as ZORABO_SAVE_KILLS says (by hand: thousands).
TEST_F(SettingsFile, ASaveKilledAtAnyMomentLeavesTheOldLineOrTheNewOne) {
    const char* asked = std::getenv("ZORABO_SAVE_KILLS");
    const int kills = asked != nullptr ? std::atoi(asked) : 300;
    const Settings other{1, 2, 3, 4, 5, kFalse, Cp932("12:34")};
    const std::string otherLine = formatSettingsLine(other);
    // The file must exist before the first kill. Otherwise a saver killed early would leave no
    // file, which reads as empty and matches neither line.
    writeSettingsFile(path("QX.INI"), kSaved);

    // Kill moments spread over a few saves, from before the first one begins.
    const auto started = std::chrono::steady_clock::now();
    constexpr int kTimedSaves = 20;
    for (int i = 0; i < kTimedSaves; ++i) {
        writeSettingsFile(path("QX.INI"), i % 2 == 0 ? other : kSaved);
    }
    // The mean over the 20 saves, in whole microseconds. It fits the kill moments to the speed of
    // the machine and its file system.
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started) /
                         kTimedSaves;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // From 0 to four mean saves plus 500 microseconds: a mean of 200 gives 0 to 1300. The fork's
    // own start-up time falls into this span, so early moments hit before the first save.
    std::uniform_int_distribution<long> moment(0, 4 * oneSave.count() + 500);

    // Counts the kills that left a temporary file behind. It is printed and not asserted, as it
    // depends on chance; zero would mean that the kills missed the stretch between creating the
    // file and renaming it.
    int cutOffMidSave = 0;
    for (int i = 0; i < kills; ++i) {
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            // The child saves without end, switching between the two settings, so either line is a
            // valid state at any moment and only the kill stops it.
            for (int n = 0;; ++n) {
                writeSettingsFile(path("QX.INI"), n % 2 == 0 ? other : kSaved);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_EQ(::kill(saver, SIGKILL), 0);
        int status = 0;
        // Waiting makes sure that the saver is gone, and with it any lock it held, before the
        // folder is examined.
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        // Any other end would mean that a save failed by itself and the round tested no kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saver ended by itself, status " << status;

        const std::string content = contentOf("QX.INI");
        ASSERT_TRUE(content == kSavedLine || content == otherLine)
            << "kill " << i << " (seed " << seed << ") left " << content.size() << " bytes: \""
            << content << '"';
        const std::vector<std::string> left = names();
        cutOffMidSave += left.size() > 1 ? 1 : 0;
        // At most QX.INI and one temporary file may be there, however many saves the child had
        // finished.
        ASSERT_LE(left.size(), 2u) << "temporary files pile up";
        (void)readSettingsFile(path("QX.INI"));
        // The read just before acts as the next start-up and clears the leftover, so each round
        // begins with the settings file alone.
        ASSERT_EQ(names(), std::vector<std::string>{"QX.INI"}) << "after kill " << i;
    }
    std::cout << kills << " kills, " << cutOffMidSave << " between temporary file and rename\n";
}

}  // namespace
}  // namespace zorabo
