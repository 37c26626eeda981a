// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "forms/forms_runtime.h"
#include "state/program.h"

namespace zorabo {

// Start-up, from process start to the main loop.
void startUp(Program& p);
void MAINFORM_START(Program& p);

// The main loop (never returns) and its key poll.
[[noreturn]] void mainLoop(Program& p);
void keyPoll(Program& p);
void MAINFORM_SETFOCUS(Program& p);

// Shutdown.
void MAINFORM_END(Program& p);

// The wall-clock routine.
void wallClock(Program& p);

// Every procedure the forms runtime can call, by name.
[[nodiscard]] ProcedureTable procedures(Program& p);

// The whole program on a runtime, in a working folder: builds the form, runs start-up and
// the main loop, and returns the exit code (non-zero after an error report). `onStart` sees
// the state record as soon as it exists (tests read its variables).
[[nodiscard]] int runProgram(FormsRuntime& runtime, const std::filesystem::path& folder,
                             const std::function<void(const Program&)>& onStart = {});

}  // namespace zorabo
