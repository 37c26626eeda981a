// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>

#include "text/text_rules.h"
#include "timer/procedures.h"

namespace zorabo {

namespace {

// Reads the field at `position` of the focus cycle: the number it holds when that lies in
// 1..32767; otherwise the stored number is written back and nothing is taken.
std::optional<double> takeEntry(Program& p, int position, Integer stored) {
    const double value = textToNumber(trimBlanks(p.runtime.text(p.CTRL[position])));
    if (value > 32767 || value < 1) {
        p.runtime.setText(p.CTRL[position], numberText(stored));
        return std::nullopt;
    }
    return value;
}

}  // namespace

void EDIT1_KILLFOCUS(Program& p) {
    const auto value = takeEntry(p, position::kStartPage, p.STPAGE);
    if (!value || *value == p.STPAGE) {
        return;
    }
    p.STPAGE = toInteger(*value);
    p.PAGECNT = 0;
    p.KSEC = 0;
    HIYOZI_KTIME(p, p.KSEC);
    HIYOZI_DPAGE(p, p.STPAGE);
    HIYOZI_STIME(p, p.KSEC);
}

void EDIT2_KILLFOCUS(Program& p) {
    const auto value = takeEntry(p, position::kEndPage, p.ENDPAGE);
    if (!value || *value == p.ENDPAGE) {
        return;
    }
    p.ENDPAGE = toInteger(*value);
    HIYOZI_STIME(p, p.KSEC);
}

void EDIT3_KILLFOCUS(Program& p) {
    const auto value = takeEntry(p, position::kInterval, p.INTSEC);
    if (!value) {
        return;
    }
    if (*value != p.INTSEC) {
        p.INTSEC = toInteger(*value);
    }
    HIYOZI_STIME(p, p.KSEC);
}

}  // namespace zorabo
