// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expectations.h"
#include "runtime/sim/sim_driver.h"
#include "runtime/sim/sim_runtime.h"
#include "script.h"

namespace zorabo::scenario {

struct Failure {
    int line = 0;
    std::string message;  // "expected ..., got ..."
};

// One play of a script against the whole program on the simulated runtime, in a working
// folder. Between launch and the program's end the program runs on this thread and the
// script goes on inside the runtime's waits, as its driver.
class ScenarioRun final : public SimDriver {
  public:
    ScenarioRun(const std::vector<Command>& commands, const std::filesystem::path& folder)
        : commands_(commands) {
        options_.folder = folder;
        observed_.folder = folder;
    }

    // Plays every command; gives the failures in the order they happened.
    [[nodiscard]] std::vector<Failure> play();

    [[nodiscard]] std::int64_t resume() override;

  private:
    void launch();
    void setUp(const Command& command);
    // Input or a check while the program runs; the moment to resume at when time must pass.
    [[nodiscard]] std::optional<std::int64_t> act(const Command& command);
    void expect(const Command& command, const Expectation& expected);

    const std::vector<Command>& commands_;
    std::size_t next_ = 0;
    SimRuntime::Options options_;
    std::optional<SimRuntime> runtime_;
    Observed observed_;
    std::vector<int> pressed_;  // the keys of a press, until they come up
    std::vector<Failure> failures_;
};

// Reads a script and plays it in a fresh empty working folder of its own. A script that
// cannot be read gives one failure, at the line that cannot be read.
[[nodiscard]] std::vector<Failure> playScript(std::string_view text);

}  // namespace zorabo::scenario
