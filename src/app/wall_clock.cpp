#include <cmath>

#include "app/shell.h"
#include "text/text_rules.h"

namespace zorabo {

namespace {

// The numeric value of two characters of an "HH:MM" text.
double twoDigitValue(const Cp932& text, std::size_t from) {
    return textToNumber(Cp932(text.bytes().substr(from, 2)));
}

// A value as at least two digits, with a leading "0" when it is 9 or less.
Cp932 padded(double value) {
    const Cp932 digits = numberText(value);
    return value <= 9 ? Cp932("0") + digits : digits;
}

}  // namespace

void wallClock(Program& p) {
    FormsRuntime& rt = p.runtime;
    const Cp932 now = rt.timeOfDay().left(5);
    if (now == p.CLOCKTEXT) {
        return;
    }
    p.CLOCKTEXT = now;
    if (p.STARTED == kTrue) {
        p.NOWMIN = toInteger(twoDigitValue(p.CLOCKTEXT, 0) * 60 + twoDigitValue(p.CLOCKTEXT, 3));
        if (p.NOWMIN < p.STARTMIN) {
            p.ELAPMIN = toInteger(p.NOWMIN + 1440 - p.STARTMIN);
        } else {
            p.ELAPMIN = toInteger(p.NOWMIN - p.STARTMIN);
        }
        const double hours = std::floor(p.ELAPMIN / 60.0);
        p.ELAPMM = static_cast<Float>(p.ELAPMIN - hours * 60);
        p.ELAPSEDTEXT = padded(hours) + Cp932(":") + padded(p.ELAPMM);
    } else {
        p.STARTTEXT = Cp932("--:--");
    }
    rt.setText(p.CLOCKOBJ, fullWidth(p.CLOCKTEXT));
    rt.setText(p.STARTOBJ, fullWidth(p.STARTTEXT));
    rt.setText(p.PASSOBJ, fullWidth(p.ELAPSEDTEXT));
}

}  // namespace zorabo
