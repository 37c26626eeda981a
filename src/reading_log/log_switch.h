// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace zorabo {

// The reader's own choices for the program, kept where desktop programs keep theirs and not
// in any working folder: $XDG_CONFIG_HOME/zorabo/zorabo.conf (~/.config/zorabo/zorabo.conf),
// lines of "name=value"; '#' begins a comment line. Empty when there is no home to keep
// it in.
[[nodiscard]] std::filesystem::path preferencesFile();

// Whether runs are logged: on unless the file has "reading-log=off".
[[nodiscard]] bool readingLogOn();

// Switches the log on or off for every later start: the one line rewritten, the others kept,
// the file replaced as a whole (and its folder made where missing). False, with errno, when
// it could not be.
[[nodiscard]] bool switchReadingLog(bool on);

}  // namespace zorabo
