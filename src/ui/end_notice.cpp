// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/end_notice.h"

#include <algorithm>

#include "text/text_rules.h"
#include "text/unicode.h"
#include "ui/main_form.h"

namespace zorabo {

namespace {

// The caption a label of the main form shows.
Cp932 caption(std::string_view label) {
    // Rows are found by control name. The label must be one the form's table holds, since the row
    // found is used without a further check.
    const auto& rows = mainForm().controls;
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const ControlRow& r) { return r.name == label; });
    return toCp932(row->text).value();
}

}  // namespace

void notifyRunEnded(Program& p, Integer page) {
    const Cp932 colon(":");
    const Cp932 blank(" ");
    // Hours, minutes and seconds are split from the elapsed seconds: 4800 gives 4800 / 3600 = 1,
    // 80 % 60 = 20 and 4800 % 60 = 0, so 01:20:00.
    const Cp932 time = twoDigitField(p.KSEC / 3600) + colon + twoDigitField(p.KSEC / 60 % 60) +
                       colon + twoDigitField(p.KSEC % 60);
    p.runtime.notify(caption("TEXT4") + blank + numberText(page) + *toCp932(" ・ ") +
                     caption("TEXT3") + blank + time);
}

void withdrawRunEnded(Program& p) {
    p.runtime.withdrawNotification();
}

}  // namespace zorabo
