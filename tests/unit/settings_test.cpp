#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "errors/runtime_error.h"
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

TEST(SettingsLine, WritesTheExampleByteForByte) {
    const Settings settings{377, 221, 15, 240, 10, kTrue, Cp932("00:00")};
    const std::string line = formatSettingsLine(settings);
    EXPECT_EQ(line, "377,221,15,240,10,-1,\"00:00\"\r\n");
    EXPECT_EQ(line.size(), 30u);
}

TEST(SettingsLine, ReadsBackWhatItWrites) {
    const Settings settings{-32768, -5, 0, 32767, -180, 1, Cp932("1,2:3")};
    const std::string line = formatSettingsLine(settings);
    EXPECT_EQ(line, "-32768,-5,0,32767,-180,1,\"1,2:3\"\r\n");
    EXPECT_EQ(parseSettings(line, kSettingsFileName), settings);
}

struct GoodLine {
    const char* name;
    std::string content;
    Settings expected;
};
void PrintTo(const GoodLine& line, std::ostream* out) {
    *out << line.name;
}

class SettingsGoodLine : public ::testing::TestWithParam<GoodLine> {};

TEST_P(SettingsGoodLine, Reads) {
    EXPECT_EQ(parseSettings(GetParam().content, kSettingsFileName), GetParam().expected);
}

const Settings kSmall{0, 0, 1, 1, 1, 0, Cp932("00:00")};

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
        FAIL() << "no error for " << bad.name;
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), bad.errorNumber);
        const std::string detail = error.what();
        EXPECT_EQ(detail.rfind("QX.INI: ", 0), 0u) << detail;
        EXPECT_NE(detail.find(bad.detailPart), std::string::npos) << detail;
        EXPECT_EQ(detail.find('\0'), std::string::npos);
    }
}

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
        BadLine{"TextOneTooLong", "0,0,1,1,1,0," + std::string(256, 'a'), error_number::kOverflow,
                "field 7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsDefaults, AreWhatTheFormShows) {
    EXPECT_EQ(formDefaults(), (Settings{377, 221, 12, 240, 10, 0, Cp932("00:00")}));
}

// Each test gets a folder of its own and passes names with the folder.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string folder = (fs::temp_directory_path() / "zorabo-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        folder_ = folder;
    }
    void TearDown() override { fs::remove_all(folder_); }

    [[nodiscard]] std::string path(const std::string& name) const { return folder_ / name; }

    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    [[nodiscard]] std::string contentOf(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder_;
};

const Settings kSaved{40, 5, 15, 240, 10, kTrue, Cp932("01:05")};
const std::string kSavedLine = "40,5,15,240,10,-1,\"01:05\"\r\n";

TEST_F(SettingsFile, MissingFileIsNoSettings) {
    EXPECT_EQ(readSettingsFile(path("QX.INI")), std::nullopt);
}

TEST_F(SettingsFile, WriteCreatesTheLineWithOrdinaryPermissions) {
    writeSettingsFile(path("QX.INI"), kSaved);
    EXPECT_EQ(contentOf("QX.INI"), kSavedLine);
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI"});

    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat status {};
    ASSERT_EQ(::stat(path("QX.INI").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644 & ~mask);
    EXPECT_EQ(readSettingsFile(path("QX.INI")), kSaved);
}

TEST_F(SettingsFile, WriteReplacesTheWholeOldContent) {
    put("QX.INI", "1,2,3,4,5,0,\"00:00\"\r\n" + std::string(200, 'x'));
    writeSettingsFile(path("QX.INI"), kSaved);
    EXPECT_EQ(contentOf("QX.INI"), kSavedLine);
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI"});
}

TEST_F(SettingsFile, ReplacingKeepsTheFilesPermissionsAndItsLink) {
    put("kept.ini", "1,2,3,4,5,0,\"00:00\"\r\n");
    ASSERT_EQ(::chmod(path("kept.ini").c_str(), 0600), 0);
    fs::create_symlink("kept.ini", path("QX.INI"));
    writeSettingsFile(path("QX.INI"), kSaved);
    EXPECT_TRUE(fs::is_symlink(path("QX.INI")));
    EXPECT_EQ(contentOf("kept.ini"), kSavedLine);
    struct stat status {};
    ASSERT_EQ(::stat(path("kept.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600);
    EXPECT_EQ(names(), (std::vector<std::string>{"QX.INI", "kept.ini"}));
}

TEST_F(SettingsFile, FailedReplaceLeavesTheTargetAndNoTemporary) {
    fs::create_directory(path("QX.INI"));
    put("QX.INI/inside", "kept");
    try {
        writeSettingsFile(path("QX.INI"), kSaved);
        FAIL() << "writing over a directory succeeded";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), error_number::kFileAccess);
        EXPECT_NE(std::string(error.what()).find("QX.INI: cannot be replaced: "), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(names(), std::vector<std::string>{"QX.INI"});
    EXPECT_EQ(contentOf("QX.INI/inside"), "kept");
}

TEST_F(SettingsFile, FailedWriteLeavesTheOldFileUnchanged) {
    // Room for the name but not for the temporary file's suffix beside it.
    const std::string longName(250, 'q');
    put(longName, kSavedLine);
    EXPECT_THROW(writeSettingsFile(path(longName), formDefaults()), RuntimeError);
    EXPECT_EQ(contentOf(longName), kSavedLine);
    EXPECT_EQ(names(), std::vector<std::string>{longName});
}

TEST_F(SettingsFile, WriteIntoAMissingFolderFails) {
    try {
        writeSettingsFile(path("gone/QX.INI"), kSaved);
        FAIL() << "writing into a missing folder succeeded";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), error_number::kFileAccess);
        EXPECT_NE(std::string(error.what()).find("QX.INI"), std::string::npos);
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(SettingsFile, UnreadableOrOversizedFileIsAnError) {
    fs::create_directory(path("QX.INI"));
    try {
        (void)readSettingsFile(path("QX.INI"));
        FAIL() << "reading a directory succeeded";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), error_number::kFileAccess);
    }

    put("BIG.INI", "0,0,1,1,1,0,\"00:00\"\r\n" + std::string(70000, ' '));
    try {
        (void)readSettingsFile(path("BIG.INI"));
        FAIL() << "reading an oversized file succeeded";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number(), error_number::kOverflow);
    }
}

TEST_F(SettingsFile, MalformedFileIsLeftAsItWas) {
    put("QX.INI", "0,0,40000\r\n");
    EXPECT_THROW((void)readSettingsFile(path("QX.INI")), RuntimeError);
    EXPECT_EQ(contentOf("QX.INI"), "0,0,40000\r\n");
}

}  // namespace
}  // namespace zorabo
