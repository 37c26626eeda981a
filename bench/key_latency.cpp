// SPDX-License-Identifier: GPL-3.0-or-later
// The key poll's latency in the whole program on the real Qt forms runtime: Tab and
// Shift+Tab are pressed and released through Qt's window-system input, the way the
// platform delivers real keys, and the time from the release to the focus having moved
// (the key poll acts on release) is measured.
//
// usage: zorabo_key_latency [--samples N] [--hold-ms N]
// Runs in a working folder of its own, with a settings file of its own.
#include <stdlib.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/shell.h"
#include "int_option.h"
#include "result_line.h"
#include "runtime/qt/application_setup.h"
#include "runtime/qt/qt_forms_runtime.h"
#include "silent_sound.h"

namespace zorabo::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Start page 1, end page 300, interval 5 s, chime off: START has the focus, STOP is off.
constexpr const char* kSettingsLine = "100,100,1,300,5,0,\"00:00\"\r\n";
constexpr milliseconds kPollPeriod(20);
constexpr milliseconds kSettle(500);
constexpr milliseconds kMissedAfter(1000);

// A folder of its own under the system's temporary folder, the program's working folder.
class WorkingFolder {
  public:
    WorkingFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorabo-keys-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path_ = pattern;
        std::ofstream(path_ / "QX.INI", std::ios::binary) << kSettingsLine;
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Presses and releases Tab and Shift+Tab in turn, with pauses of random length between,
// and times each release until the focus moves.
class KeyDriver {
  public:
    KeyDriver(QtFormsRuntime& runtime, int samples, milliseconds hold)
        : runtime_(runtime), samples_(samples), hold_(hold) {
        step_.setSingleShot(true);
        step_.setTimerType(Qt::PreciseTimer);
        QObject::connect(qApp, &QApplication::focusChanged, &step_,
                         [this](QWidget*, QWidget* now) { focusMoved(now); });
    }

    void start() {
        after(kPollPeriod, [this] { waitUntilActive(); });
    }

    [[nodiscard]] const std::vector<double>& latencies() const { return latencies_; }
    [[nodiscard]] int missed() const { return missed_; }
    [[nodiscard]] int wrongTarget() const { return wrongTarget_; }

  private:
    void after(milliseconds delay, std::function<void()> next) {
        QObject::disconnect(stepped_);
        stepped_ = QObject::connect(&step_, &QTimer::timeout, std::move(next));
        step_.start(delay);
    }

    void waitUntilActive() {
        FormWindow* window = runtime_.window();
        if (window == nullptr || !window->isActiveWindow()) {
            after(kPollPeriod, [this] { waitUntilActive(); });
            return;
        }
        after(kSettle, [this] { press(); });
    }

    // Tab from START skips the disabled STOP to reset; Shift+Tab comes back.
    [[nodiscard]] bool forward() const { return taken() % 2 == 0; }
    [[nodiscard]] Qt::KeyboardModifiers modifiers() const {
        return forward() ? Qt::NoModifier : Qt::ShiftModifier;
    }
    [[nodiscard]] QWidget* target() const {
        return runtime_.widget(runtime_.find(forward() ? "BUTTON3" : "BUTTON1"));
    }
    [[nodiscard]] int taken() const { return static_cast<int>(latencies_.size()) + missed_; }

    void press() {
        if (taken() == samples_) {
            runtime_.window()->close();
            return;
        }
        QTest::keyPress(runtime_.window()->windowHandle(), Qt::Key_Tab, modifiers());
        after(hold_, [this] { release(); });
    }

    void release() {
        released_ = Clock::now();
        awaiting_ = true;
        QTest::keyRelease(runtime_.window()->windowHandle(), Qt::Key_Tab, modifiers());
        after(kMissedAfter, [this] {
            awaiting_ = false;
            ++missed_;
            next();
        });
    }

    void focusMoved(QWidget* now) {
        if (!awaiting_) {
            return;
        }
        const auto latency = Clock::now() - released_;
        awaiting_ = false;
        if (now != target()) {
            ++wrongTarget_;
        }
        latencies_.push_back(std::chrono::duration<double, std::milli>(latency).count());
        next();
    }

    // The next press falls at a random point of the loop's 30 ms wait.
    void next() {
        after(milliseconds(pause_(random_)), [this] { press(); });
    }

    QtFormsRuntime& runtime_;
    const int samples_;
    const milliseconds hold_;
    QTimer step_;
    QMetaObject::Connection stepped_;
    Clock::time_point released_;
    bool awaiting_ = false;
    std::vector<double> latencies_;
    int missed_ = 0;
    int wrongTarget_ = 0;
    std::mt19937 random_{20241218};
    std::uniform_int_distribution<int> pause_{150, 350};
};

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace
}  // namespace zorabo::bench

int main(int argc, char** argv) {
    using namespace zorabo::bench;
    try {
        const int samples = std::max(intOption(argc, argv, "--samples", 40), 1);
        const milliseconds hold(intOption(argc, argv, "--hold-ms", 80));
        const WorkingFolder folder;
        QApplication application(argc, argv);
        zorabo::prepareApplication();
        SilentSound sound;
        zorabo::QtFormsRuntime runtime(sound);
        KeyDriver driver(runtime, samples, hold);
        driver.start();
        const int exitCode = zorabo::runProgram(runtime, folder.path());
        const std::vector<double>& latencies = driver.latencies();
        if (exitCode != 0 || latencies.empty()) {
            std::cerr << "zorabo_key_latency: the program ended with " << exitCode << " after "
                      << latencies.size() << " samples\n";
            return 1;
        }
        const std::string held = "key held " + std::to_string(hold.count()) + " ms, " +
                                 std::to_string(latencies.size()) + " samples";
        printResult("release_to_focus_median", fixed(percentile(latencies, 0.5), 2), "ms", held);
        printResult("release_to_focus_p90", fixed(percentile(latencies, 0.9), 2), "ms");
        printResult("release_to_focus_max", fixed(percentile(latencies, 1.0), 2), "ms");
        printResult("missed", std::to_string(driver.missed()), "keys",
                    "goal: 0 (focus never moved within 1 s of the release)");
        printResult("wrong_target", std::to_string(driver.wrongTarget()), "keys",
                    "goal: 0 (focus moved elsewhere than the next enabled control)");
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "zorabo_key_latency: " << error.what() << '\n';
        return 2;
    }
}
