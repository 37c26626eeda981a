// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/program.h"

namespace zorabo {

// Time and page displays.
void HIYOZI_KTIME(Program& p, const Integer& seconds);
void HIYOZI_DPAGE(Program& p, const Integer& page);
void HIYOZI_STIME(Program& p, const Integer& seconds);

// Interval steps.
void INTTMUP(Program& p);
void INTTMDW(Program& p);

// Entry fields.
void EDIT1_KILLFOCUS(Program& p);
void EDIT2_KILLFOCUS(Program& p);
void EDIT3_KILLFOCUS(Program& p);

// Timing commands.
void BUTTON1_ON(Program& p);
void BUTTON2_ON(Program& p);
void BUTTON3_ON(Program& p);
void CHECK1_ON(Program& p);

// Clock tick.
void TIMER1_TIMER(Program& p);

}  // namespace zorabo
