// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QApplication;

namespace zorabo {

// Shows the history of the readings in `folder` (and the other folders a timer has run in)
// in a window of its own, in the desktop's language where the program speaks it, until it is
// closed. Takes no lock and writes nothing but what the user deletes: it can be open while
// the folder's timer runs. Returns the exit code.
[[nodiscard]] int runHistoryWindow(QApplication& application, const QString& folder);

// Puts the program's translation of its texts for the desktop's language in place, where
// there is one.
void useDesktopLanguage(QApplication& application);

}  // namespace zorabo
