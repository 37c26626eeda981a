#pragma once

#include <array>

#include "forms/forms_runtime.h"
#include "forms/handles.h"
#include "text/cp932.h"
#include "text/integer.h"

namespace zorabo {

// Every variable of the reading timer under its own name, zero-filled at process start.
// The procedures of the program are free functions over this record.
struct Program {
    explicit Program(FormsRuntime& rt) : runtime(rt) {}

    FormsRuntime& runtime;

    // Reading settings, kept in the settings file.
    Integer STPAGE = 0;
    Integer ENDPAGE = 0;
    Integer INTSEC = 0;
    Integer CHIME = 0;
    Cp932 ELAPSEDTEXT;
    Integer FORMX = 0;
    Integer FORMY = 0;

    // Reading progress.
    Integer PAGECNT = 0;
    Integer KSEC = 0;
    Integer PAGETICK = 0;
    Integer RUNNING = 0;
    Integer STARTED = 0;
    Cp932 STARTTEXT;
    Integer STARTMIN = 0;

    // Wall-clock working values.
    Cp932 CLOCKTEXT;
    Integer NOWMIN = 0;
    Integer ELAPMIN = 0;
    Float ELAPMM = 0;

    // Keyboard and focus.
    Integer CTRLCNT = 0;
    Integer FOCUSNO = 0;
    Float KEYCMD = 0;
    WindowHandle FOCUSHWND;
    Float FOUNDNO = 0;

    // Focus-cycle tables, indexed 1..6 (element 0 is never used).
    std::array<Cp932, 7> CTRLNAME;
    std::array<ControlRef, 7> CTRL;
    std::array<WindowHandle, 7> CTRLHWND;

    // Control bindings.
    ControlRef FORMOBJ;
    ControlRef KTIMEOBJ;
    ControlRef DPAGEOBJ;
    ControlRef STIMEOBJ;
    ControlRef CHIMEBOX;
    ControlRef TIMEROBJ;
    ControlRef DINGOBJ;
    ControlRef CHIMEOBJ;
    ControlRef CLOCKOBJ;
    ControlRef STARTOBJ;
    ControlRef PASSOBJ;

    // Start-up scratch.
    Float FNO = 0;
};

}  // namespace zorabo
