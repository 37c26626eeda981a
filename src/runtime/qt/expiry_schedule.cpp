// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/expiry_schedule.h"

namespace zorabo {

// At a period of 100 ms, a call 1250 ms after the start finds 12 due; with 10 taken before, it
// returns 2.
int ExpirySchedule::take(Steady::time_point now) {
    if (now < start_) {
        return 0;
    }
    const long long due = (now - start_) / period_;
    const long long fresh = due - taken_;
    taken_ = due;
    return static_cast<int>(fresh);
}

ExpirySchedule::Steady::time_point ExpirySchedule::nextEvent() const {
    // Whole events only: with 10 expiries per event and 12 taken, this is 1, so the next event
    // falls at expiry 20.
    const long long completed = taken_ / expiriesPerEvent_;
    return start_ + period_ * ((completed + 1) * expiriesPerEvent_);
}

}  // namespace zorabo
