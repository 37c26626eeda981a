// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/time_jumps.h"

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace zorabo {

namespace {
// How far ahead the clock timer is set: it is only there to be cancelled.
constexpr std::time_t kClockTimerAheadSeconds = 10LL * 366 * 24 * 3600;

// What happens to the setting itself when it is changed in place, replaced by another under
// its name (its link count drops), moved or removed.
constexpr std::uint32_t kSettingChanged =
    IN_DONT_FOLLOW | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
// A new entry in the setting's folder, while it has none under its name.
constexpr std::uint32_t kEntryCreated = IN_ONLYDIR | IN_CREATE | IN_MOVED_TO;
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
    localTimeEvents_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (localTimeEvents_ >= 0) {
        watchLocalTime();
        localTimeNotifier_ =
            std::make_unique<QSocketNotifier>(localTimeEvents_, QSocketNotifier::Read);
        QObject::connect(localTimeNotifier_.get(), &QSocketNotifier::activated,
                         [this] { localTimeEvents(); });
    }
}

SystemTimeJumps::~SystemTimeJumps() {
    clockNotifier_.reset();
    if (clockTimer_ >= 0) {
        close(clockTimer_);
    }
    localTimeNotifier_.reset();
    if (localTimeEvents_ >= 0) {
        close(localTimeEvents_);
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

void SystemTimeJumps::watchLocalTime() {
    const int previous = localTimeWatch_;
    localTimeWatch_ = inotify_add_watch(localTimeEvents_, localTimeFile_.c_str(), kSettingChanged);
    if (localTimeWatch_ < 0 && folderWatch_ < 0) {
        // The folder first, then the name again: a setting made in between is not missed.
        folderWatch_ = inotify_add_watch(localTimeEvents_, localTimeFile_.parent_path().c_str(),
                                         kEntryCreated);
        localTimeWatch_ =
            inotify_add_watch(localTimeEvents_, localTimeFile_.c_str(), kSettingChanged);
    }
    // A setting moved elsewhere would still be watched there.
    if (previous >= 0 && previous != localTimeWatch_) {
        inotify_rm_watch(localTimeEvents_, previous);
    }
    if (localTimeWatch_ >= 0 && folderWatch_ >= 0) {
        inotify_rm_watch(localTimeEvents_, folderWatch_);
        folderWatch_ = -1;
    }
}

void SystemTimeJumps::localTimeEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool changed = false;
    ssize_t got = 0;
    while ((got = read(localTimeEvents_, buffer.data(), buffer.size())) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                changed = true;  // events were lost: the setting may be among them
            } else if (event->wd == localTimeWatch_) {
                changed |= (event->mask & IN_IGNORED) == 0;
            } else if (event->wd == folderWatch_ && event->len > 0) {
                changed |= localTimeFile_.filename() == event->name;
            }
        }
    }
    if (!changed) {
        return;
    }
    // The name may hold another link by now, or none: watch whatever it holds.
    watchLocalTime();
    if (jumped_) {
        jumped_();
    }
}

}  // namespace zorabo
