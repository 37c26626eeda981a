// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/text_rules.h"
#include "timer/procedures.h"

namespace zorabo {

namespace {

constexpr Integer kLowestStep = 5;
constexpr Integer kHighestStep = 180;

// One step of the interval when `allowed`, then the time needed redrawn and the focus to
// START unless it is on STOP.
void stepInterval(Program& p, bool allowed, int delta) {
    if (allowed) {
        p.INTSEC = toInteger(p.INTSEC + delta);
        p.runtime.setText(p.CTRL[position::kInterval], numberText(p.INTSEC));
    }
    HIYOZI_STIME(p, p.KSEC);
    if (p.FOCUSNO != position::kStop) {
        p.FOCUSNO = position::kStart;
        p.runtime.setFocus(p.CTRL[position::kStart]);
    }
}

}  // namespace

void INTTMUP(Program& p) {
    stepInterval(p, p.INTSEC < kHighestStep, +1);
}

void INTTMDW(Program& p) {
    stepInterval(p, p.INTSEC > kLowestStep, -1);
}

}  // namespace zorabo
