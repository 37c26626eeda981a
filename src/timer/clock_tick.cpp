// SPDX-License-Identifier: GPL-3.0-or-later
#include "timer/procedures.h"
#include "ui/end_notice.h"
#include "ui/sound_cues.h"

namespace zorabo {

namespace {

constexpr Integer kLargest = 32767;

// The run ends on the current page: STOP, then the end cue when the chime is on, and the
// desktop is told.
void endRun(Program& p) {
    BUTTON2_ON(p);
    if (p.CHIME == kTrue) {
        playEndCue(p);
    }
    notifyRunEnded(p, toInteger(p.STPAGE + p.PAGECNT));
}

}  // namespace

void TIMER1_TIMER(Program& p) {
    p.PAGETICK = toInteger(p.PAGETICK + 1);
    if (p.PAGETICK <= 0) {
        return;
    }
    // The counters are 16-bit: where one more second or one more page would not fit, the
    // run ends as at the end page, with the displays holding their last values.
    if (p.KSEC >= kLargest) {
        endRun(p);
        return;
    }
    p.KSEC = toInteger(p.KSEC + 1);
    HIYOZI_KTIME(p, p.KSEC);
    if (p.PAGETICK < p.INTSEC) {
        return;
    }
    if (p.STPAGE + p.PAGECNT >= kLargest) {
        endRun(p);
        return;
    }
    p.PAGETICK = 0;
    p.PAGECNT = toInteger(p.PAGECNT + 1);
    const Integer page = toInteger(p.STPAGE + p.PAGECNT);
    HIYOZI_DPAGE(p, page);
    HIYOZI_STIME(p, p.KSEC);
    if (page >= p.ENDPAGE) {
        endRun(p);
    } else if (p.CHIME == kTrue && page % 2 == 0) {
        playPageCue(p);
    }
}

}  // namespace zorabo
