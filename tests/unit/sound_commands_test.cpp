// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/core/sound_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorabo {
namespace {

// What happened to one sound the fake backend opened; outlives the sound itself.
struct SoundLog {
    // Counts calls and not just states, so restarting a sound that is already playing shows up as
    // a second start.
    int starts = 0;
    int stops = 0;
    bool playing = false;
    // Set when the FakeSound is destroyed, which is how a test sees that the owner has let go of
    // the sound.
    bool closed = false;
};

// Writes what is done to it into the shared log. It has no clock: once started it stays playing
// until stop(), so the tests here need no timing.
class FakeSound : public Sound {
  public:
    explicit FakeSound(std::shared_ptr<SoundLog> log) : log_(std::move(log)) {}
    ~FakeSound() override { log_->closed = true; }
    void playFromStart() override {
        ++log_->starts;
        log_->playing = true;
    }
    [[nodiscard]] bool playing() const override { return log_->playing; }
    void stop() override {
        ++log_->stops;
        log_->playing = false;
    }

  private:
    // Shared with FakeBackend::opened, so the log can still be read after the sound is destroyed.
    std::shared_ptr<SoundLog> log_;
};

// Opens the files it was given; every other name fails. Logs are kept per opening.
class FakeBackend : public SoundBackend {
  public:
    explicit FakeBackend(std::vector<std::string> files) : files_(std::move(files)) {}

    // The name is recorded before anything can fail, so requested also lists openings that throw
    // or return null, while opened grows only on success. Names are compared exactly: "ding.wav"
    // does not find "DING.WAV".
    std::unique_ptr<Sound> open(const std::string& fileName) override {
        requested.push_back(fileName);
        if (fileName == "THROWS.WAV") {
            throw std::runtime_error("device lost");
        }
        if (std::find(files_.begin(), files_.end(), fileName) == files_.end()) {
            return nullptr;
        }
        opened.push_back(std::make_shared<SoundLog>());
        return std::make_unique<FakeSound>(opened.back());
    }

    std::vector<std::string> requested;
    // Index n is the nth successful opening, not the nth request. Opening a file again adds a new
    // log and leaves the old one as it was.
    std::vector<std::shared_ptr<SoundLog>> opened;

  private:
    std::vector<std::string> files_;
};

// Two different device numbers, so that a test can send through one and check the other.
constexpr int kMci1 = 15;
constexpr int kMci2 = 18;

class SoundCommandsTest : public ::testing::Test {
  protected:
    void send(int device, const std::string& command) { sound.send(device, Cp932(command)); }
    [[nodiscard]] std::string answer(int device) const { return sound.answer(device).bytes(); }
    // Sends a command of its own and so replaces the device's last answer. Read answer() first
    // when the result of an earlier command matters.
    [[nodiscard]] std::string status(int device, const std::string& alias) {
        send(device, "status " + alias + " mode");
        return answer(device);
    }

    // Must stay declared before sound, which is constructed from it. Members are destroyed in
    // reverse order, so the backend also outlives the commands that use it.
    FakeBackend backend{{"DING.WAV", "chime.WAV"}};
    SoundCommands sound{backend};
};

TEST_F(SoundCommandsTest, OpenedAliasPlaysFromStartAndStopsThroughAnyDevice) {
    send(kMci1, "open DING.WAV alias wave1");
    EXPECT_EQ(answer(kMci1), "");
    ASSERT_EQ(backend.opened.size(), 1u);
    const SoundLog& ding = *backend.opened[0];

    EXPECT_EQ(status(kMci1, "wave1"), "stopped");
    send(kMci2, "play wave1 from 0");
    EXPECT_EQ(answer(kMci2), "");
    EXPECT_EQ(status(kMci1, "wave1"), "playing");
    send(kMci1, "play wave1 from 0");  // restarts it
    // One start came through each device: the alias is shared, and only the answers are separate.
    EXPECT_EQ(ding.starts, 2);

    send(kMci2, "stop wave1");
    EXPECT_EQ(ding.stops, 1);
    EXPECT_EQ(status(kMci1, "wave1"), "stopped");
}

TEST_F(SoundCommandsTest, EachDeviceKeepsTheAnswerOfItsOwnLastCommand) {
    send(kMci1, "open DING.WAV alias wave1");
    send(kMci1, "play wave1 from 0");
    EXPECT_EQ(status(kMci1, "wave1"), "playing");
    EXPECT_EQ(answer(kMci2), "");

    send(kMci2, "open chime.WAV alias wave2");
    EXPECT_EQ(status(kMci2, "wave2"), "stopped");
    // The open and status sent to kMci2 in between have not touched this answer.
    EXPECT_EQ(answer(kMci1), "playing");

    send(kMci1, "stop wave1");  // a command without an answer empties the old one
    EXPECT_EQ(answer(kMci1), "");
    EXPECT_EQ(answer(kMci2), "stopped");
}

TEST_F(SoundCommandsTest, FailedCommandLeavesAnEmptyAnswerAndChangesNothing) {
    send(kMci1, "open DING.WAV alias wave1");
    const SoundLog& ding = *backend.opened[0];
    for (const char* command : {
             "play wave2 from 0",  // unknown alias
             "status wave2 mode",
             "stop wave2",
             "play wave1",  // incomplete or unknown forms
             "play wave1 from 5",
             "play wave1 to 0",
             "status wave1",
             "status wave1 position",
             "stop",
             "close",
             "close wave1",
             "open DING.WAV",
             "open DING.WAV as wave3",
             "seek wave1 to start",
             "",
             "   ",
         }) {
        SCOPED_TRACE(command);
        // Puts "stopped" into the answer first, so that the empty answer checked below is the work
        // of the failed command and not a leftover. It also shows that the commands before this
        // one left wave1 usable.
        EXPECT_EQ(status(kMci1, "wave1"), "stopped");
        send(kMci1, command);
        EXPECT_EQ(answer(kMci1), "");
        EXPECT_EQ(ding.starts, 0);
        EXPECT_EQ(ding.stops, 0);
        EXPECT_FALSE(ding.closed);
    }
    // The malformed open commands in the list never reached the backend; the one request is from
    // the opening at the top.
    EXPECT_EQ(backend.requested, std::vector<std::string>{"DING.WAV"});
}

TEST_F(SoundCommandsTest, FileThatDoesNotOpenLeavesNoAlias) {
    send(kMci1, "open MISSING.WAV alias wave1");
    EXPECT_EQ(answer(kMci1), "");
    EXPECT_EQ(status(kMci1, "wave1"), "");
    // Playing the alias of a failed opening must not bring it into being either.
    send(kMci1, "play wave1 from 0");
    EXPECT_EQ(status(kMci1, "wave1"), "");
}

TEST_F(SoundCommandsTest, BackendThatThrowsFailsSilently) {
    send(kMci1, "status x mode");
    // The exception has to end inside send(), and the alias must stay unknown just as when the
    // backend returns null.
    EXPECT_NO_THROW(send(kMci1, "open THROWS.WAV alias wave1"));
    EXPECT_EQ(answer(kMci1), "");
    EXPECT_EQ(status(kMci1, "wave1"), "");
}

TEST_F(SoundCommandsTest, AliasInUseCannotBeOpenedAgain) {
    send(kMci1, "open DING.WAV alias wave1");
    // Differs from the alias in use only by case, and through the other device. It is refused
    // before the backend is asked, so chime.WAV is never requested.
    send(kMci2, "open chime.WAV alias WAVE1");
    EXPECT_EQ(backend.requested, std::vector<std::string>{"DING.WAV"});
    send(kMci2, "play wave1 from 0");
    EXPECT_EQ(backend.opened.at(0)->starts, 1);
}

TEST_F(SoundCommandsTest, KeywordsAndAliasesIgnoreCaseAndExtraBlanks) {
    // The tab separates words like a space does, and blanks at both ends are dropped. The file
    // name must keep its case, or the fake backend would not find it.
    send(kMci1, "  OPEN\tDING.WAV   Alias Wave1 ");
    ASSERT_EQ(backend.opened.size(), 1u);
    send(kMci2, "Play WAVE1 From 0");
    EXPECT_EQ(backend.opened[0]->starts, 1);
    EXPECT_EQ(status(kMci2, "wAVE1\t"), "playing");
    send(kMci2, "STOP wave1");
    EXPECT_EQ(backend.opened[0]->stops, 1);
    send(kMci2, "Close ALL");
    EXPECT_TRUE(backend.opened[0]->closed);
}

TEST_F(SoundCommandsTest, FileNameIsPassedExactlyAsWritten) {
    send(kMci1, "open ding.wav alias wave1");
    // The opening fails because the fake knows only "DING.WAV"; the recorded name proves that no
    // case was changed on the way.
    EXPECT_EQ(backend.requested, std::vector<std::string>{"ding.wav"});
    EXPECT_EQ(status(kMci1, "wave1"), "");
}

TEST_F(SoundCommandsTest, CloseAllThroughOneDeviceClosesEverySound) {
    send(kMci1, "open DING.WAV alias wave1");
    send(kMci2, "open chime.WAV alias wave2");
    send(kMci2, "play wave2 from 0");

    // The shutdown order of the program: device 1 first, then device 2.
    EXPECT_EQ(status(kMci1, "wave1"), "stopped");
    send(kMci1, "close all");
    EXPECT_TRUE(backend.opened[0]->closed);
    // This sound was opened through kMci2 and is still playing, yet closing through kMci1 ends it
    // too.
    EXPECT_TRUE(backend.opened[1]->closed);
    EXPECT_EQ(status(kMci2, "wave2"), "");
    // Nothing is left to close by now, and the command must still pass quietly.
    send(kMci2, "close all");
    EXPECT_EQ(answer(kMci2), "");

    send(kMci1, "open DING.WAV alias wave1");  // the alias is free again
    EXPECT_EQ(status(kMci1, "wave1"), "stopped");
}

}  // namespace
}  // namespace zorabo
