// SPDX-License-Identifier: GPL-3.0-or-later
// TIMER1 on the real Qt forms runtime, driven by a loop like the program's main loop
// (wait 3, deliver one event): how many ticks arrive against the seconds elapsed, and how
// late each arrives against the moment the timer was switched on plus k seconds.
//
// usage: zorabo_tick_accuracy [--seconds N] [--hogs N] [--stall-ms N]
//   --hogs N      N busy-loop processes run beside it on the same cores
//   --stall-ms N  every 10th tick's handler blocks for N ms, so that the following
//                 expiries are late and must be caught up
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "int_option.h"
#include "result_line.h"
#include "runtime/qt/application_setup.h"
#include "runtime/qt/qt_forms_runtime.h"
#include "silent_sound.h"
#include "ui/main_form.h"

namespace zorabo::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kStallEvery = 10;
// Past the last expected tick, how long the run waits for ticks that are late.
constexpr seconds kGrace(5);

// Busy loops in processes of their own. Started before Qt, so that nothing of it is copied.
class CpuHogs {
  public:
    explicit CpuHogs(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spin = 0;
                for (;;) {
                    spin = spin + 1;
                }
            }
            if (pid > 0) {
                children_.push_back(pid);
            }
        }
    }
    ~CpuHogs() {
        for (const pid_t pid : children_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    CpuHogs(const CpuHogs&) = delete;
    CpuHogs& operator=(const CpuHogs&) = delete;

    [[nodiscard]] int running() const { return static_cast<int>(children_.size()); }

  private:
    std::vector<pid_t> children_;
};

struct TickRun {
    Clock::time_point switchedOn;
    std::vector<Clock::time_point> ticks;
};

TickRun runTimer(int expected, int stallMs) {
    SilentSound sound;
    QtFormsRuntime runtime(sound);
    TickRun run;
    bool gaveUp = false;
    ProcedureTable procedures{
        {"TIMER1_TIMER",
         [&] {
             run.ticks.push_back(Clock::now());
             if (stallMs > 0 && run.ticks.size() % kStallEvery == 0) {
                 std::this_thread::sleep_for(milliseconds(stallMs));
             }
         }},
        // The loop's wait lasts until there is something to do: a click ends a run whose
        // ticks stopped coming.
        {"BUTTON1_ON", [&] { gaveUp = true; }},
    };
    runtime.load(mainForm(), std::move(procedures));
    const ControlRef timer = runtime.find("TIMER1");
    auto* giveUp = qobject_cast<QPushButton*>(runtime.widget(runtime.find("BUTTON1")));
    QTimer::singleShot(seconds(expected) + kGrace, giveUp, &QPushButton::click);

    run.switchedOn = Clock::now();
    runtime.setTimer(timer, kTrue);
    while (static_cast<int>(run.ticks.size()) < expected && !gaveUp) {
        runtime.wait(3);
        if (runtime.eventsWaiting()) {
            runtime.deliverEvent();
        }
    }
    runtime.setTimer(timer, kFalse);
    return run;
}

double toMs(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void reportRun(const TickRun& run, int expected) {
    const auto delivered = static_cast<int>(run.ticks.size());
    if (delivered == 0) {
        printResult("ticks_delivered", "0", "ticks", "goal: " + std::to_string(expected));
        return;
    }
    // Tick k is due k seconds after the timer was switched on.
    std::vector<double> lateness;
    for (int k = 1; k <= delivered; ++k) {
        lateness.push_back(
            toMs(run.ticks[static_cast<std::size_t>(k - 1)] - (run.switchedOn + seconds(k))));
    }
    // With every tick less than a second late, the count matches the seconds elapsed at
    // the last tick exactly when no tick was lost or added.
    const auto elapsed = std::chrono::floor<seconds>(run.ticks.back() - run.switchedOn).count();
    printResult("ticks_delivered", std::to_string(delivered), "ticks",
                "goal: " + std::to_string(expected) + " and = seconds elapsed at the last tick (" +
                    std::to_string(elapsed) + ")");
    const double mean = std::accumulate(lateness.begin(), lateness.end(), 0.0) / delivered;
    printResult("lateness_mean", fixed(mean, 2), "ms");
    printResult("lateness_max", fixed(*std::max_element(lateness.begin(), lateness.end()), 2),
                "ms");
    printResult("lateness_min", fixed(*std::min_element(lateness.begin(), lateness.end()), 2), "ms",
                "goal: >= 0 (never early)");
    printResult("drift", fixed(lateness.back() - lateness.front(), 2), "ms",
                "last tick's lateness minus the first's, over " + std::to_string(delivered) +
                    " s; goal: ~0");
}

}  // namespace
}  // namespace zorabo::bench

int main(int argc, char** argv) {
    using namespace zorabo::bench;
    try {
        const int expected = std::max(intOption(argc, argv, "--seconds", 30), 1);
        const int stallMs = intOption(argc, argv, "--stall-ms", 0);
        const CpuHogs hogs(intOption(argc, argv, "--hogs", 0));
        QApplication application(argc, argv);
        zorabo::prepareApplication();
        const TickRun run = runTimer(expected, stallMs);
        if (hogs.running() > 0) {
            printResult("hogs", std::to_string(hogs.running()), "procs", "busy loops beside it");
        }
        reportRun(run, expected);
        return run.ticks.empty() ? 1 : 0;
    } catch (const std::exception& error) {
        std::cerr << "zorabo_tick_accuracy: " << error.what() << '\n';
        return 2;
    }
}
