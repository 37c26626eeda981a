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
        p.runtime.setText(p.CTRL[3], numberText(p.INTSEC));
    }
    HIYOZI_STIME(p, p.KSEC);
    if (p.FOCUSNO != 5) {
        p.FOCUSNO = 4;
        p.runtime.setFocus(p.CTRL[4]);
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
