#include "runtime/qt/time_jumps.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace zorabo {

namespace {
// How far ahead the clock timer is set: it is only there to be cancelled.
constexpr std::time_t kClockTimerAheadSeconds = 10LL * 366 * 24 * 3600;

QString qtPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}
}  // namespace

SystemTimeJumps::SystemTimeJumps(std::filesystem::path localTimeFile)
    : localTimeFile_(std::move(localTimeFile)) {
    clockTimer_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (clockTimer_ >= 0) {
        armClockTimer();
        clockNotifier_ = std::make_unique<QSocketNotifier>(clockTimer_, QSocketNotifier::Read);
        QObject::connect(clockNotifier_.get(), &QSocketNotifier::activated,
                         [this] { clockTimerReady(); });
    }
    localTimeWatcher_.addPath(qtPath(localTimeFile_.parent_path()));
    watchLocalTimeFile();
    QObject::connect(&localTimeWatcher_, &QFileSystemWatcher::fileChanged,
                     [this] { localTimeChanged(); });
    QObject::connect(&localTimeWatcher_, &QFileSystemWatcher::directoryChanged,
                     [this] { localTimeChanged(); });
}

SystemTimeJumps::~SystemTimeJumps() {
    clockNotifier_.reset();
    if (clockTimer_ >= 0) {
        close(clockTimer_);
    }
}

void SystemTimeJumps::watch(std::function<void()> jumped) {
    jumped_ = std::move(jumped);
}

void SystemTimeJumps::armClockTimer() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec far{};
    far.it_value.tv_sec = now.tv_sec + kClockTimerAheadSeconds;
    timerfd_settime(clockTimer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
}

void SystemTimeJumps::clockTimerReady() {
    std::uint64_t expiries = 0;
    const ssize_t got = read(clockTimer_, &expiries, sizeof expiries);
    if (got < 0 && errno == EAGAIN) {
        return;
    }
    // Cancelled because the clock was set (or, after ten years, expired): set it again.
    armClockTimer();
    if (jumped_) {
        jumped_();
    }
}

void SystemTimeJumps::watchLocalTimeFile() {
    // A file replaced by another is no longer watched under its name: watch it again.
    const QString file = qtPath(localTimeFile_);
    if (!localTimeWatcher_.files().contains(file) && QFile::exists(file)) {
        localTimeWatcher_.addPath(file);
    }
}

void SystemTimeJumps::localTimeChanged() {
    watchLocalTimeFile();
    if (jumped_) {
        jumped_();
    }
}

}  // namespace zorabo
