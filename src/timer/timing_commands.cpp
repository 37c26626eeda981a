#include "text/text_rules.h"
#include "timer/procedures.h"

namespace zorabo {

namespace {

void setFieldsEnabled(Program& p, Integer enabled) {
    for (int i = 1; i <= 3; ++i) {
        p.runtime.setEnabled(p.CTRL[i], enabled);
    }
}

}  // namespace

void BUTTON1_ON(Program& p) {
    FormsRuntime& rt = p.runtime;
    p.RUNNING = kTrue;
    rt.setEnabled(p.CTRL[4], kFalse);
    rt.setEnabled(p.CTRL[5], kTrue);
    rt.setEnabled(p.CTRL[6], kFalse);
    setFieldsEnabled(p, kFalse);
    p.PAGETICK = -2;
    rt.setTimer(p.TIMEROBJ, kTrue);
    rt.setFocus(p.CTRL[5]);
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
    rt.setEnabled(p.CTRL[4], kTrue);
    rt.setEnabled(p.CTRL[5], kFalse);
    rt.setEnabled(p.CTRL[6], kTrue);
    rt.setTimer(p.TIMEROBJ, kFalse);
    setFieldsEnabled(p, kTrue);
    rt.setFocus(p.CTRL[4]);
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
    p.runtime.setFocus(p.CTRL[4]);
}

void CHECK1_ON(Program& p) {
    p.CHIME = p.runtime.value(p.CHIMEBOX) == 1 ? kTrue : kFalse;
    p.runtime.setFocus(p.FORMOBJ);
}

}  // namespace zorabo
