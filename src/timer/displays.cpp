#include <cstdint>

#include "text/text_rules.h"
#include "timer/procedures.h"

namespace zorabo {

namespace {

// A component of a time as two digits: "00" for 0 or less, a leading zero below 10.
Cp932 twoDigitField(std::int64_t value) {
    if (value >= 10) {
        return numberText(static_cast<double>(value));
    }
    if (value >= 1) {
        return Cp932("0") + numberText(static_cast<double>(value));
    }
    return Cp932("00");
}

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
    const std::int64_t needed = (std::int64_t{p.ENDPAGE} - p.STPAGE + 1) * p.INTSEC - seconds;
    const std::int64_t remaining = (needed > 30000 || p.ENDPAGE - p.STPAGE < 1) ? 0 : needed;
    Cp932 text("00:00");
    if (remaining > 0) {
        const std::int64_t minutes = (remaining + 30) / 60;
        text = twoDigitField(minutes / 60) + kColon + twoDigitField(minutes % 60);
    }
    p.runtime.setText(p.STIMEOBJ, text);
}

}  // namespace zorabo
