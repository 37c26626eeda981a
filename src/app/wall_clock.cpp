// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "app/shell.h"
#include "text/text_rules.h"

namespace zorabo {

// Refreshes the clock, start and elapsed texts, returning early while the first five characters of
// the time still equal CLOCKTEXT.
void wallClock(Program& p) {
    FormsRuntime& rt = p.runtime;
    const Cp932 now = rt.timeOfDay().left(5);
    if (now == p.CLOCKTEXT) {
        return;
    }
    p.CLOCKTEXT = now;
    if (p.STARTED == kTrue) {
        p.NOWMIN = toInteger(clockMinutes(p.CLOCKTEXT));
        // An earlier time than the start means midnight has passed, so a day's 1440 minutes are
        // added: start 1430 and now 10 give 20.
        if (p.NOWMIN < p.STARTMIN) {
            p.ELAPMIN = toInteger(p.NOWMIN + 1440 - p.STARTMIN);
        } else {
            p.ELAPMIN = toInteger(p.NOWMIN - p.STARTMIN);
        }
        // 125 minutes give 2 hours and an ELAPMM of 5.
        const double hours = std::floor(p.ELAPMIN / 60.0);
        p.ELAPMM = static_cast<Float>(p.ELAPMIN - hours * 60);
        p.ELAPSEDTEXT = twoDigitField(hours) + Cp932(":") + twoDigitField(p.ELAPMM);
    } else {
        p.STARTTEXT = Cp932("--:--");
    }
    rt.setText(p.CLOCKOBJ, fullWidth(p.CLOCKTEXT));
    rt.setText(p.STARTOBJ, fullWidth(p.STARTTEXT));
    rt.setText(p.PASSOBJ, fullWidth(p.ELAPSEDTEXT));
}

}  // namespace zorabo
