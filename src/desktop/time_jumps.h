// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSocketNotifier>
#include <filesystem>
#include <functional>
#include <memory>

namespace zorabo {

// Tells when the local time of day may have jumped rather than run on: the system clock
// was set (by hand or by a time service stepping it), the machine resumed from suspend,
// or the time zone changed.
class TimeJumps {
  public:
    virtual ~TimeJumps() = default;
    // `jumped` is called on the user-interface thread after each such change.
    virtual void watch(std::function<void()> jumped) = 0;
};

// The machine's own. A wall-clock timer set far ahead and cancelled by any setting of
// the clock notices both a set clock and a resume (the kernel cancels it also when the
// wall clock moved against the monotonic one while the machine slept). For the time zone
// the local-time setting itself is watched (the symbolic link, not the zone file it names),
// so that nothing else done in its folder wakes the program: it is replaced as a whole
// when the zone changes, and watched again under its name then. While there is none under
// that name, the folder is watched for it to come back.
class SystemTimeJumps final : public TimeJumps {
  public:
    explicit SystemTimeJumps(std::filesystem::path localTimeFile = "/etc/localtime");
    ~SystemTimeJumps() override;
    SystemTimeJumps(const SystemTimeJumps&) = delete;
    SystemTimeJumps& operator=(const SystemTimeJumps&) = delete;

    void watch(std::function<void()> jumped) override;

  private:
    void armClockTimer();
    void clockTimerReady();
    void watchLocalTime();
    void localTimeEvents();

    std::filesystem::path localTimeFile_;
    std::function<void()> jumped_;
    int clockTimer_ = -1;
    std::unique_ptr<QSocketNotifier> clockNotifier_;
    int localTimeEvents_ = -1;
    int localTimeWatch_ = -1;
    int folderWatch_ = -1;
    std::unique_ptr<QSocketNotifier> localTimeNotifier_;
};

}  // namespace zorabo
