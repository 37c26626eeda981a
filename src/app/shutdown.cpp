// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell.h"
#include "settings/settings_file.h"
#include "ui/sound_cues.h"

namespace zorabo {

// Saves the form position and the settings, then closes the cues. STPAGE is first moved on by
// PAGECNT, so start page 10 with a count of 5 is saved as 15; a second run would add the count
// again.
void MAINFORM_END(Program& p) {
    FormsRuntime& rt = p.runtime;
    p.STPAGE = toInteger(p.STPAGE + p.PAGECNT);
    const Integer left = toInteger(rt.formLeft());
    const Integer top = toInteger(rt.formTop());
    writeSettingsFile(p.folder.name(kSettingsFileName),
                      Settings{left, top, p.STPAGE, p.ENDPAGE, p.INTSEC, p.CHIME, p.ELAPSEDTEXT},
                      p.folder.descriptor());
    closeCues(p);
}

}  // namespace zorabo
