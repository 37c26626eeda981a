// SPDX-License-Identifier: GPL-3.0-or-later
// The wall-clock routine of the program on the real window's trigger: it runs when the
// minute of the time of day changes, at once after the time of day jumped, with a timer's
// tick while one runs, and not in between.
#include <unistd.h>

#include <QTime>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell.h"
#include "qt_runtime_test.h"
#include "state/program.h"
#include "text/text_rules.h"
#include "text/unicode.h"
#include "ui/main_form.h"

namespace zorabo {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using Steady = std::chrono::steady_clock;

// The three clock displays filled by the program's own routine, run as start-up runs it:
// once directly, then by the trigger.
struct ClockDisplays {
    // The routine reads and writes no file: any working folder will do.
    explicit ClockDisplays(FormsRuntime& runtime)
        : p(runtime, std::filesystem::temp_directory_path()) {
        p.CLOCKOBJ = runtime.find("TEXT14");
        p.STARTOBJ = runtime.find("TEXT15");
        p.PASSOBJ = runtime.find("TEXT16");
        wallClock(p);
        runtime.startWallClock([this] {
            ++runs;
            wallClock(p);
        });
    }
    [[nodiscard]] std::string clock() const { return toUtf8(p.runtime.text(p.CLOCKOBJ)); }

    Program p;
    int runs = 0;  // by the trigger
};

// Processes messages as the key poll does until `shown` holds, for at most a second.
bool withinASecond(FormsRuntime& runtime, const std::function<bool()>& shown) {
    const auto deadline = Steady::now() + seconds(1);
    while (!shown() && Steady::now() < deadline) {
        runtime.processMessages();
    }
    return shown();
}

class WallClockOnQt : public QtRuntimeOnManualClock {
  protected:
    bool clockShowsWithinASecond(const char* expected) {
        return withinASecond(runtime, [&] { return displays->clock() == expected; });
    }

    std::unique_ptr<ClockDisplays> displays;
};

TEST_F(WallClockOnQt, TheDisplaysChangeAtTheMinuteAndTheTriggerRestsInBetween) {
    clock.setTimeOfDay(hours(10) + milliseconds(58500));
    displays = std::make_unique<ClockDisplays>(runtime);
    EXPECT_EQ(displays->clock(), "１０：００");
    letPass(1100);
    EXPECT_EQ(displays->runs, 0);  // no run while the minute stays
    clock.advance(milliseconds(1500));
    EXPECT_TRUE(clockShowsWithinASecond("１０：０１"));
    EXPECT_EQ(displays->runs, 1);
}

TEST_F(WallClockOnQt, AClockSetForwardsOrBackwardsShowsAtOnceAndTimesTheNextMinuteFromThere) {
    const struct {
        milliseconds to;
        const char* shownAtOnce;
        const char* shownAtTheNextMinute;
    } steps[] = {
        {hours(10) + minutes(42) + milliseconds(59500), "１０：４２", "１０：４３"},
        {hours(9) + minutes(15) + milliseconds(59500), "０９：１５", "０９：１６"},
        {hours(23) + minutes(59) + milliseconds(59500), "２３：５９", "００：００"},
    };
    clock.setTimeOfDay(hours(10) + seconds(5));
    displays = std::make_unique<ClockDisplays>(runtime);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shownAtOnce);
        clock.setTimeOfDay(step.to);
        face.jumps->jump();
        EXPECT_TRUE(clockShowsWithinASecond(step.shownAtOnce));
        // Still timed from the time before the step, the next change would be far off.
        clock.advance(milliseconds(500));
        EXPECT_TRUE(clockShowsWithinASecond(step.shownAtTheNextMinute));
    }
}

// The watch of time jumps given only once the clock displays run, as when the desktop's
// services come after the window: the time of day may have jumped before, and is taken anew.
TEST_F(WallClockOnQt, TimeJumpsGivenLateAreWatchedFromThenAndTheTimeIsTakenAnew) {
    clock.setTimeOfDay(hours(10) + seconds(5));
    displays = std::make_unique<ClockDisplays>(runtime);
    clock.setTimeOfDay(hours(10) + minutes(42) + seconds(5));
    auto later = std::make_unique<ManualTimeJumps>();
    ManualTimeJumps& jumps = *later;
    runtime.useDesktop({.jumps = std::move(later)});
    face.jumps = &jumps;
    EXPECT_TRUE(clockShowsWithinASecond("１０：４２"));
    clock.setTimeOfDay(hours(9) + minutes(15) + seconds(5));
    jumps.jump();
    EXPECT_TRUE(clockShowsWithinASecond("０９：１５"));
}

TEST_F(WallClockOnQt, WhileATimerTicksTheMinuteChangesWithTheTick) {
    clock.setTimeOfDay(hours(10) + milliseconds(59500));
    displays = std::make_unique<ClockDisplays>(runtime);
    (void)delivered();  // the form's START
    runtime.setTimer(runtime.find("TIMER1"), kTrue);
    // A second later the tick falls due, half a second after the change of the minute.
    clock.advance(seconds(1));
    bool changedBeforeTheTick = false;
    const auto deadline = Steady::now() + seconds(3);
    while (!runtime.eventsWaiting() && Steady::now() < deadline) {
        runtime.processMessages();
        changedBeforeTheTick |= !runtime.eventsWaiting() && displays->clock() == "１０：０１";
    }
    ASSERT_TRUE(runtime.eventsWaiting());
    EXPECT_FALSE(changedBeforeTheTick);
    EXPECT_EQ(displays->clock(), "１０：０１");
}

// The machine's own watch of the local-time setting, with a folder of the test's own in
// place of the system's: zone files, and the setting a symbolic link to one of them. The
// zone of the time of day is given by TZ.
// The ways the system's tools set the zone.
enum class ZoneChange { LinkReplaced, LinkRemovedAndMadeAgain, FileReplaced };

class TimeZoneSetting : public testing::Test {
  protected:
    TimeZoneSetting() {
        const char* zone = std::getenv("TZ");
        previousZone_ = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        setZone("UTC0");
        folder_ =
            std::filesystem::temp_directory_path() / ("zorabo-zone-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "UTC") << "UTC0\n";
        std::ofstream(folder_ / "JST") << "JST-9\n";
        localTime_ = folder_ / "localtime";
        std::filesystem::create_symlink("UTC", localTime_);
    }
    ~TimeZoneSetting() override {
        if (previousZone_) {
            setZone(previousZone_->c_str());
        } else {
            unsetenv("TZ");
            tzset();
        }
        std::filesystem::remove_all(folder_);
    }

    static void setZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    using Change = ZoneChange;
    void setLocalTime(Change how, const char* zoneFile) {
        const auto fresh = folder_ / "localtime.new";
        switch (how) {
            case Change::LinkReplaced:
                std::filesystem::create_symlink(zoneFile, fresh);
                std::filesystem::rename(fresh, localTime_);
                break;
            case Change::LinkRemovedAndMadeAgain:
                std::filesystem::remove(localTime_);
                std::filesystem::create_symlink(zoneFile, localTime_);
                break;
            case Change::FileReplaced:
                std::filesystem::copy_file(folder_ / zoneFile, fresh);
                std::filesystem::rename(fresh, localTime_);
                break;
        }
    }
    // What the clock display shows for the time of day now.
    static std::string clockNow() {
        const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        return toUtf8(fullWidth(Cp932(now.toStdString())));
    }

    std::filesystem::path folder_;
    std::filesystem::path localTime_;

  private:
    std::optional<std::string> previousZone_;
};

class TimeZoneChange : public TimeZoneSetting, public testing::WithParamInterface<ZoneChange> {};

TEST_P(TimeZoneChange, TheDisplaysFollowANewTimeZoneWithinASecond) {
    NoSound sound;
    QtFormsRuntime runtime(sound);
    runtime.useDesktop({.jumps = std::make_unique<SystemTimeJumps>(localTime_)});
    runtime.load(mainForm(), {});
    ClockDisplays displays(runtime);
    ASSERT_TRUE(withinASecond(runtime, [&] { return displays.clock() == clockNow(); }));
    setZone("JST-9");
    const std::string before = displays.clock();
    setLocalTime(GetParam(), "JST");
    // Nine hours on: the hours differ whatever the minute.
    EXPECT_TRUE(withinASecond(runtime, [&] { return displays.clock() == clockNow(); }));
    EXPECT_NE(displays.clock(), before);
}

std::string zoneChangeName(const testing::TestParamInfo<ZoneChange>& info) {
    constexpr const char* kNames[] = {"LinkReplaced", "LinkRemovedAndMadeAgain", "FileReplaced"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(SetBy, TimeZoneChange,
                         testing::Values(ZoneChange::LinkReplaced,
                                         ZoneChange::LinkRemovedAndMadeAgain,
                                         ZoneChange::FileReplaced),
                         zoneChangeName);

// Files coming, going and changing beside the setting, even the zone file it names, wake
// nothing: the setting's own change, which comes after them, is the one jump seen.
TEST_F(TimeZoneSetting, OnlyAChangeOfTheSettingItselfIsAJump) {
    SystemTimeJumps jumps(localTime_);
    int seen = 0;
    jumps.watch([&] { ++seen; });
    std::ofstream(folder_ / "hostname") << "elsewhere\n";
    std::filesystem::rename(folder_ / "hostname", folder_ / "hostname.old");
    std::filesystem::remove(folder_ / "hostname.old");
    std::ofstream(folder_ / "UTC", std::ios::app) << "\n";
    setLocalTime(Change::LinkReplaced, "JST");
    const auto deadline = Steady::now() + seconds(5);
    while (seen == 0 && Steady::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace zorabo
