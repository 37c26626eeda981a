#pragma once

#include <QFileSystemWatcher>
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
// wall clock moved against the monotonic one while the machine slept). The local-time
// file and the folder it is in are watched for the time zone, since it is replaced as
// a whole (a new symbolic link) when the zone changes.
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
    void watchLocalTimeFile();
    void localTimeChanged();

    std::filesystem::path localTimeFile_;
    std::function<void()> jumped_;
    int clockTimer_ = -1;
    std::unique_ptr<QSocketNotifier> clockNotifier_;
    QFileSystemWatcher localTimeWatcher_;
};

}  // namespace zorabo
