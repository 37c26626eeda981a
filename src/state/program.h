// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <filesystem>

#include "forms/forms_runtime.h"
#include "forms/handles.h"
#include "state/held_folder.h"
#include "text/cp932.h"
#include "text/integer.h"

namespace zorabo {

// The positions of the focus cycle: indexes into CTRLNAME, CTRL and CTRLHWND, and the
// values of FOCUSNO (0: not yet known).
namespace position {
inline constexpr int kStartPage = 1;  // EDIT1, the start page field
inline constexpr int kEndPage = 2;    // EDIT2, the end page field
inline constexpr int kInterval = 3;   // EDIT3, the interval field
inline constexpr int kStart = 4;      // BUTTON1, START
inline constexpr int kStop = 5;       // BUTTON2, STOP
inline constexpr int kReset = 6;      // BUTTON3, reset
inline constexpr int kLastField = kInterval;
}  // namespace position

// The command codes the key poll leaves in KEYCMD.
namespace key_command {
inline constexpr Float kNone = -1;
inline constexpr Float kNext = 0;        // the next control of the focus cycle
inline constexpr Float kPrevious = 100;  // the previous one
inline constexpr Float kIntervalUp = 10;
inline constexpr Float kIntervalDown = 20;
inline constexpr Float kQuit = 900;  // save and quit (Ctrl+Q on START)
}  // namespace key_command

// Every variable of the reading timer under its own name, zero-filled at process start.
// The procedures of the program are free functions over this record.
struct Program {
    Program(FormsRuntime& rt, std::filesystem::path workFolder)
        : runtime(rt), folder(std::move(workFolder)) {}

    FormsRuntime& runtime;
    const HeldFolder folder;  // the working folder, where the settings file is

    // Reading settings, kept in the settings file.
    Integer STPAGE = 0;   // the first page of the reading (start page)
    Integer ENDPAGE = 0;  // the last page of the reading (end page)
    Integer INTSEC = 0;   // seconds allowed for one page (the interval)
    Integer CHIME = 0;    // -1: page and end cues sound; 0: they do not
    Cp932 ELAPSEDTEXT;    // elapsed clock time "HH:MM" since the first START of this run
    Integer FORMX = 0;    // left edge of the form to restore at start-up
    Integer FORMY = 0;    // top edge of the form to restore at start-up

    // Reading progress.
    Integer PAGECNT = 0;   // pages completed; the current page is STPAGE + PAGECNT
    Integer KSEC = 0;      // elapsed reading seconds (the ticks counted)
    Integer PAGETICK = 0;  // ticks counted on the current page; START sets it to -2
    Integer RUNNING = 0;   // -1 while a timing run is on, 0 while stopped
    Integer STARTED = 0;   // -1 once the first START has taken the start clock time
    Cp932 STARTTEXT;       // start clock time "HH:MM", "--:--" before the first START
    Integer STARTMIN = 0;  // the start clock time as minutes since midnight

    // Wall-clock working values, meaningful only inside the wall-clock routine.
    Cp932 CLOCKTEXT;      // the clock time "HH:MM" as last shown
    Integer NOWMIN = 0;   // the current clock time as minutes since midnight
    Integer ELAPMIN = 0;  // clock minutes elapsed since the start clock time
    Float ELAPMM = 0;     // the minutes part of the elapsed clock time

    // Keyboard and focus.
    Integer CTRLCNT = 0;     // number of controls in the focus cycle (6 after start-up)
    Integer FOCUSNO = 0;     // position of the control that has, or last had, the focus
    Float KEYCMD = 0;        // outcome of the last key poll, a key_command code
    WindowHandle FOCUSHWND;  // the window that had the focus at the last key poll
    Float FOUNDNO = 0;       // position whose window is FOCUSHWND; 0: none of the cycle

    // Focus-cycle tables, indexed by position 1..6 (element 0 is never used).
    std::array<Cp932, 7> CTRLNAME;         // the control name of each position
    std::array<ControlRef, 7> CTRL;        // the control of each position
    std::array<WindowHandle, 7> CTRLHWND;  // its window, filled by MAINFORM_START

    // Control bindings.
    ControlRef FORMOBJ;   // MAINFORM, the form itself
    ControlRef KTIMEOBJ;  // TEXT1, the elapsed reading time
    ControlRef DPAGEOBJ;  // TEXT2, the current page
    ControlRef STIMEOBJ;  // TEXT10, the time still needed
    ControlRef CHIMEBOX;  // CHECK1, the chime switch
    ControlRef TIMEROBJ;  // TIMER1, the one-second page timer
    ControlRef DINGOBJ;   // MCI1, the sound device of the cue alias wave1
    ControlRef CHIMEOBJ;  // MCI2, the sound device of the cue alias wave2
    ControlRef CLOCKOBJ;  // TEXT14, the current clock time
    ControlRef STARTOBJ;  // TEXT15, the start clock time
    ControlRef PASSOBJ;   // TEXT16, the elapsed clock time

    // Start-up scratch.
    Float FNO = 0;  // file number of the settings file while start-up reads it
};

}  // namespace zorabo
