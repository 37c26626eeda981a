// SPDX-License-Identifier: GPL-3.0-or-later
// The reading log watches the run from outside the timer's procedures: around each one it
// sees whether the clock was switched on or off, a tick counted, a reading reset or the
// program ended, and tells the log.
#include <string>

#include "app/shell.h"

namespace zorabo {

namespace {

[[nodiscard]] Reading readingOf(const Program& p) {
    return {.seconds = p.KSEC,
            .page = p.STPAGE + p.PAGECNT,
            .startPage = p.STPAGE,
            .endPage = p.ENDPAGE,
            .interval = p.INTSEC};
}

void runWatched(Program& p, RunLog& log, const std::string& name, const Procedure& procedure) {
    const bool tick = name == "TIMER1_TIMER";
    const bool wasRunning = p.RUNNING == kTrue;
    const Reading before = readingOf(p);
    if (tick) {
        log.ticking(before, p.runtime.wallTime());
    } else if (name == "MAINFORM_END" && wasRunning) {
        // The program ends during a run (a close, an end signal, the display gone): the
        // row of the run as it stood, before the shutdown advances the start page.
        log.stopped(before, p.runtime.wallTime(), SegmentEnd::Quit);
    }
    procedure();
    const bool running = p.RUNNING == kTrue;
    if (running && !wasRunning) {
        log.started(readingOf(p), p.runtime.wallTime());
    } else if (wasRunning && !running) {
        log.stopped(readingOf(p), p.runtime.wallTime(), tick ? SegmentEnd::End : SegmentEnd::Stop);
    } else if (tick && running) {
        log.ticked(readingOf(p), p.runtime.wallTime());
    } else if (name == "BUTTON3_ON" && readingOf(p) != before) {
        log.reset(before, p.runtime.wallTime());
    }
}

}  // namespace

ProcedureTable watchedByLog(ProcedureTable table, Program& p, RunLog& log) {
    for (auto& [name, procedure] : table) {
        procedure = [&p, &log, name = name, inner = std::move(procedure)] {
            runWatched(p, log, name, inner);
        };
    }
    return table;
}

}  // namespace zorabo
