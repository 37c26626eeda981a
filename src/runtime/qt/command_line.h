// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace zorabo {

// What the command line asks to open. The options choose only that: the timer itself is
// set up by its settings file alone.
struct StartRequest {
    enum class Open { Timer, History, Nothing };
    Open open = Open::Timer;
    // --menu: in the folder of the user's own that the desktop menu's timer works in.
    bool menu = false;
    // --history [FOLDER]: the folder whose log the history window shows; empty: the
    // working folder.
    QString historyFolder;
    // What the program ends with when there is nothing to open.
    int exitCode = 0;
};

// The exit code of a command line that cannot be followed.
inline constexpr int kUsageExitCode = 2;

// Reads the options. --help and --version are answered here on standard output, a mistake
// on standard error (exit code kUsageExitCode); then there is nothing to open. Needs no
// QCoreApplication and no display.
[[nodiscard]] StartRequest readCommandLine(int argc, char** argv);

// Makes the desktop menu's working folder ($XDG_DATA_HOME/zorabo, or
// ~/.local/share/zorabo) where it is missing, and enters it. Empty when done; otherwise why
// it could not, for the error report.
[[nodiscard]] QString enterMenuFolder();

}  // namespace zorabo
