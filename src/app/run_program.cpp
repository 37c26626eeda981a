// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/positions.h"
#include "app/shell.h"
#include "timer/procedures.h"
#include "ui/main_form.h"

namespace zorabo {

ProcedureTable procedures(Program& p) {
    using Handler = void (*)(Program&);
    // Each entry keeps a reference to p and a plain function pointer, so the table must not
    // outlive p.
    auto on = [&p](Handler handler) -> Procedure { return [&p, handler] { handler(p); }; };
    return {
        {"MAINFORM_START", on(MAINFORM_START)},   {"MAINFORM_SETFOCUS", on(MAINFORM_SETFOCUS)},
        {"MAINFORM_END", on(MAINFORM_END)},       {"EDIT1_KILLFOCUS", on(EDIT1_KILLFOCUS)},
        {"EDIT2_KILLFOCUS", on(EDIT2_KILLFOCUS)}, {"EDIT3_KILLFOCUS", on(EDIT3_KILLFOCUS)},
        {"BUTTON1_ON", on(BUTTON1_ON)},           {"BUTTON2_ON", on(BUTTON2_ON)},
        {"BUTTON3_ON", on(BUTTON3_ON)},           {"CHECK1_ON", on(CHECK1_ON)},
        {"TIMER1_TIMER", on(TIMER1_TIMER)},
    };
}

int runProgram(FormsRuntime& runtime, const std::filesystem::path& folder,
               const std::function<void(const Program&)>& onStart, LogSwitch logSwitch) {
    Program p(runtime, folder);
    // Built after p because it takes the descriptor of p's folder; destruction runs in reverse, so
    // p is still there when the log goes.
    RunLog log(p.folder.descriptor(), logSwitch == LogSwitch::On);
    // Runs outside the try block: an exception from onStart reaches the caller without an error
    // report.
    if (onStart) {
        onStart(p);
    }
    try {
        runtime.load(mainForm(), watchedByLog(procedures(p), p, log));
        // The form is loaded first because startUp looks its controls up by name. A RuntimeError
        // that already carries a position keeps it.
        atPosition("起動処理", [&p] { startUp(p); });
        // Never returns, so a normal end also arrives as an exception: ProgramEnd, which carries
        // the exit code.
        mainLoop(p);
    } catch (const ProgramEnd& end) {
        return end.exitCode;
    } catch (const RuntimeError& error) {
        runtime.showErrorReport(error);
        return 1;
    }
}

}  // namespace zorabo
