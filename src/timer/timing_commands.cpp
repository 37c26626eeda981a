// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/text_rules.h"
#include "timer/procedures.h"
#include "ui/end_notice.h"

namespace zorabo {

namespace {

void setFieldsEnabled(Program& p, Integer enabled) {
    for (int i = position::kStartPage; i <= position::kLastField; ++i) {
        p.runtime.setEnabled(p.CTRL[i], enabled);
    }
}

}  // namespace

void BUTTON1_ON(Program& p) {
    FormsRuntime& rt = p.runtime;
    p.RUNNING = kTrue;
    rt.setEnabled(p.CTRL[position::kStart], kFalse);
    rt.setEnabled(p.CTRL[position::kStop], kTrue);
    rt.setEnabled(p.CTRL[position::kReset], kFalse);
    setFieldsEnabled(p, kFalse);
    // Every START begins with two lead-in ticks that count nothing (PAGETICK -1 and 0): the
    // part of a page timed before a STOP is dropped, the first counted second comes with
    // the third tick after START, and the first page turn with tick INTSEC + 2.
    p.PAGETICK = -2;
    rt.setTimer(p.TIMEROBJ, kTrue);
    rt.setFocus(p.CTRL[position::kStop]);
    withdrawRunEnded(p);
    if (p.STARTED != kTrue) {
        p.STARTED = kTrue;
        p.STARTTEXT = rt.timeOfDay().left(5);
        p.STARTMIN = toInteger(clockMinutes(p.STARTTEXT));
        rt.setText(p.STARTOBJ, fullWidth(p.STARTTEXT));
    }
}

void BUTTON2_ON(Program& p) {
    if (p.RUNNING != kTrue) {
        return;
    }
    FormsRuntime& rt = p.runtime;
    p.RUNNING = kFalse;
    rt.setEnabled(p.CTRL[position::kStart], kTrue);
    rt.setEnabled(p.CTRL[position::kStop], kFalse);
    rt.setEnabled(p.CTRL[position::kReset], kTrue);
    rt.setTimer(p.TIMEROBJ, kFalse);
    setFieldsEnabled(p, kTrue);
    rt.setFocus(p.CTRL[position::kStart]);
}

void BUTTON3_ON(Program& p) {
    if (p.RUNNING != kFalse) {
        return;
    }
    p.KSEC = 0;
    HIYOZI_KTIME(p, p.KSEC);
    HIYOZI_DPAGE(p, p.STPAGE);
    p.PAGECNT = 0;
    HIYOZI_STIME(p, p.KSEC);
    p.runtime.setFocus(p.CTRL[position::kStart]);
}

void CHECK1_ON(Program& p) {
    p.CHIME = p.runtime.value(p.CHIMEBOX) == 1 ? kTrue : kFalse;
    p.runtime.setFocus(p.FORMOBJ);
}

}  // namespace zorabo
