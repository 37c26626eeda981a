// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/program.h"

namespace zorabo {

// The desktop notification of a run that ended by itself, in the form's own words: the
// caption of the page display with the page the run ended on, which that display shows, and
// the caption of the elapsed reading time with that time, "読了ページ 240 ・ 経過時間 01:20:00".
// (A run ended beyond its end page, one started on it or past it, names the page reached,
// not the end page field's.)
void notifyRunEnded(Program& p, Integer page);
// A new run takes back the notification of the last one.
void withdrawRunEnded(Program& p);

}  // namespace zorabo
