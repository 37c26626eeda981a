// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "text/text_rules.h"
#include "timer/procedures.h"

namespace zorabo {

namespace {

// Formats the timer's counts and writes each to its control: page and elapsed time with full-width
// digits, time still needed with single-byte ones.
const Cp932 kColon(":");

}  // namespace

void HIYOZI_KTIME(Program& p, const Integer& seconds) {
    const int s = seconds % 60;
    const int m = (seconds / 60) % 60;
    const int h = seconds / 3600;
    p.runtime.setText(p.KTIMEOBJ, fullWidth(twoDigitField(h)) + kColon +
                                      fullWidth(twoDigitField(m)) + kColon +
                                      fullWidth(twoDigitField(s)));
}

void HIYOZI_DPAGE(Program& p, const Integer& page) {
    p.runtime.setText(p.DPAGEOBJ, fullWidth(numberText(page)));
}

void HIYOZI_STIME(Program& p, const Integer& seconds) {
    // First and last page both count: pages 1 to 10 at 60 seconds, 90 elapsed, leave 510.
    const std::int64_t needed = (std::int64_t{p.ENDPAGE} - p.STPAGE + 1) * p.INTSEC - seconds;
    // An end page equal to the start page also gives 0, as does a need above 30000 seconds.
    const std::int64_t remaining = (needed > 30000 || p.ENDPAGE - p.STPAGE < 1) ? 0 : needed;
    Cp932 text("00:00");
    if (remaining > 0) {
        // Nearest minute, half up: 510 seconds give 9, shown as 00:09; below 30 seconds shows
        // 00:00.
        const std::int64_t minutes = (remaining + 30) / 60;
        text = twoDigitField(static_cast<double>(minutes / 60)) + kColon +
               twoDigitField(static_cast<double>(minutes % 60));
    }
    p.runtime.setText(p.STIMEOBJ, text);
}

}  // namespace zorabo
