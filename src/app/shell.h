// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "forms/forms_runtime.h"
#include "reading_log/run_log.h"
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

// The procedures, each told to the reading log as it runs.
[[nodiscard]] ProcedureTable watchedByLog(ProcedureTable table, Program& p, RunLog& log);

// Whether the program keeps the reading log of its folder.
enum class LogSwitch { On, Off };

// The whole program on a runtime, in a working folder: builds the form, runs start-up and
// the main loop, and returns the exit code (non-zero after an error report). `onStart` sees
// the state record as soon as it exists (tests read its variables). The reading log of the
// folder is kept unless switched off; a run it recorded and never ended goes into it first.
[[nodiscard]] int runProgram(FormsRuntime& runtime, const std::filesystem::path& folder,
                             const std::function<void(const Program&)>& onStart = {},
                             LogSwitch logSwitch = LogSwitch::On);

}  // namespace zorabo
