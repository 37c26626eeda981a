// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

// Makes a screen reader find the history's drawn charts (the bars and the calendar) as
// charts, with the names and descriptions set on them. Once per application.
void installChartAccessibility();

}  // namespace zorabo
