// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell.h"
#include "settings/settings_file.h"
#include "text/text_rules.h"
#include "timer/procedures.h"
#include "ui/sound_cues.h"

namespace zorabo {

namespace {

void loadSettings(Program& p) {
    p.FNO = 1;  // the first free file number
    // Without a value from the reader the form's defaults apply. A RuntimeError is not caught
    // here: it passes through startUp to runProgram, which reports it and returns 1.
    const Settings s = readSettingsFile(p.folder.name(kSettingsFileName), p.folder.descriptor())
                           .value_or(formDefaults());
    p.FORMX = s.formX;
    p.FORMY = s.formY;
    p.STPAGE = s.startPage;
    p.ENDPAGE = s.endPage;
    p.INTSEC = s.interval;
    p.CHIME = s.chime;
    p.ELAPSEDTEXT = s.elapsedText;
    keepDescriptorsForSaving();
}

}  // namespace

void startUp(Program& p) {
    FormsRuntime& rt = p.runtime;
    p.CTRLCNT = 6;
    p.FOCUSNO = 0;
    // Entry 0 is a blank filler so that controls count from 1 to CTRLCNT: CTRLNAME[4] is BUTTON1.
    // A control added here needs CTRLCNT raised too, or the loops skip it.
    p.CTRLNAME = {Cp932(),          Cp932("EDIT1"),   Cp932("EDIT2"),  Cp932("EDIT3"),
                  Cp932("BUTTON1"), Cp932("BUTTON2"), Cp932("BUTTON3")};
    p.STARTED = kFalse;

    p.FORMOBJ = rt.find("MAINFORM");
    for (Integer i = 1; i <= p.CTRLCNT; ++i) {
        p.CTRL[i] = rt.find(p.CTRLNAME[i].bytes());
    }
    p.KTIMEOBJ = rt.find("TEXT1");
    p.DPAGEOBJ = rt.find("TEXT2");
    p.STIMEOBJ = rt.find("TEXT10");
    p.CHIMEBOX = rt.find("CHECK1");
    p.TIMEROBJ = rt.find("TIMER1");
    p.DINGOBJ = rt.find("MCI1");
    p.CHIMEOBJ = rt.find("MCI2");
    p.CLOCKOBJ = rt.find("TEXT14");
    p.STARTOBJ = rt.find("TEXT15");
    p.PASSOBJ = rt.find("TEXT16");

    // Must come before the displays and entry fields below, which are filled from the values it
    // stores in p.
    loadSettings(p);

    HIYOZI_KTIME(p, p.KSEC);
    HIYOZI_DPAGE(p, p.STPAGE);
    HIYOZI_STIME(p, p.KSEC);

    rt.setText(p.CTRL[position::kStartPage], numberText(p.STPAGE));
    rt.setText(p.CTRL[position::kEndPage], numberText(p.ENDPAGE));
    rt.setText(p.CTRL[position::kInterval], numberText(p.INTSEC));

    rt.setEnabled(p.CTRL[position::kStart], kTrue);
    rt.setEnabled(p.CTRL[position::kStop], kFalse);
    rt.setEnabled(p.CTRL[position::kReset], kTrue);

    rt.setValue(p.CHIMEBOX, p.CHIME == kTrue ? 1 : 0);

    openCues(p);

    // Position and clock are set before the form is shown, so it does not first appear elsewhere
    // or with the clock not yet run; the runtime's callback makes the later clock calls.
    rt.moveForm(p.FORMX, p.FORMY);
    wallClock(p);
    rt.showForm();
    rt.startWallClock([&p] { wallClock(p); });
}

// Relies on CTRLCNT and CTRL as startUp filled them, so it must not run before that lookup.
void MAINFORM_START(Program& p) {
    for (Integer i = 1; i <= p.CTRLCNT; ++i) {
        p.CTRLHWND[i] = p.runtime.handle(p.CTRL[i]);
    }
    p.runtime.setFocus(p.CTRL[position::kStart]);
}

}  // namespace zorabo
