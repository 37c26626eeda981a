// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "runtime/core/screen_fit.h"
#include "runtime/sim/sim_runtime.h"

namespace zorabo {

// The simulated runtime and the user's actions on it.
struct SimFace {
    SimFace() = default;
    explicit SimFace(SimRuntime::Options options) : runtime(options) {}

    void show() { runtime.showForm(); }
    void settle() {}
    [[nodiscard]] bool visible() const { return runtime.visible(); }
    [[nodiscard]] std::int64_t nowMs() const { return runtime.now(); }
    [[nodiscard]] ScreenRect screen() const { return {0, 0, 1280, 1024}; }

    void click(ControlRef control) { runtime.click(control); }
    void type(ControlRef field, const Cp932& typed) { runtime.type(field, typed); }
    void paste(ControlRef field, const Cp932& pasted) { runtime.paste(field, pasted); }
    void deactivate() { runtime.deactivate(); }
    void activate() { runtime.activate(); }
    void closeWindow() { runtime.close(); }
    // The simulated wall-clock trigger falls due every second, whatever the minute.
    void toNearTheNextMinute() {}
    // The user clicks while the program is inside its next wait.
    void clickDuringNextWait(ControlRef control) {
        driver.act = [this, control] { runtime.click(control); };
        runtime.setDriver(driver);
    }

    // Acts once, when first resumed, and never again.
    struct OnceDriver : SimDriver {
        std::int64_t resume() override {
            if (act) {
                std::exchange(act, nullptr)();
            }
            return std::numeric_limits<std::int64_t>::max();
        }
        std::function<void()> act;
    };

    SimRuntime runtime;
    OnceDriver driver;
};

}  // namespace zorabo
